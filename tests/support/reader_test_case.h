#pragma once
// A test case whose functions share one news site and one reader started on it. initTestCase
// makes both, lets the test prepare them, starts the reader and waits for both panes;
// cleanupTestCase ends them; init forgets the requests the site has seen. A test that needs more
// in one of these defines its own and calls the one here.
#include "news_site_fixture.h"
#include "reader_fixture.h"

#include <QObject>
#include <memory>

class ReaderTestCase : public QObject {
    Q_OBJECT

protected:
    // Pages for the site, files for the reader's folder: whatever must be there at the start.
    virtual void prepare() {}

    std::unique_ptr<NewsSiteFixture> m_site;
    std::unique_ptr<ReaderFixture> m_reader;

protected slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
};
