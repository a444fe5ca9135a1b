#pragma once
// How assistive technology sees a TImage: a button named by its accessible name, or else by its
// tool tip ("保存新闻"), whose press action is a click. TImage installs it when first made.
void installImageAccessibility();
