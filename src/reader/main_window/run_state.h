#pragma once
// The values the window's handlers share for the whole run. Texts are in the system code page.
#include "news_service/news_service.h"

#include <QByteArray>
#include <QtGlobal>

struct RunState {
    QByteArray ProgramDir; // the executable's folder, with its trailing separator
    QByteArray FilesDir;   // the folder of config.ini and temp.htm, with its trailing separator
    QByteArray NewsBase;   // base URL of the news server in use
    QByteArray LastTitle;  // the title the headline pane reported last
    qint32 FailoverCount = 0;
};

RunState &runState();
