#pragma once
// How assistive technology sees a TWebBrowser: a read-only document named by the pane's
// accessible name (the design gives each pane one), holding the engine's own view of the page.
// TWebBrowser installs it when first made.
void installPaneAccessibility();
