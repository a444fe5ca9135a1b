#pragma once
// The name that the save dialog offers for the page a pane shows.
#include <QString>
#include <QUrl>

// The page's own title. A headline page and the reader's local pages carry the agreed sentinel
// title, which names nothing: a headline page is offered as its category (时事), a local page as
// 无标题. A page without a title of its own, for which the engine makes one of the address, is
// offered as its file's name. Characters that no file name may hold become "_".
QString suggestedSaveName(const QString &title, const QUrl &url);
