#include "reader_test_case.h"

#include <QTest>

void ReaderTestCase::initTestCase() {
    m_site = std::make_unique<NewsSiteFixture>();
    m_reader = std::make_unique<ReaderFixture>();
    prepare();
    m_reader->start();
    QVERIFY(m_reader->waitForBothPanes());
}

void ReaderTestCase::cleanupTestCase() {
    m_reader.reset();
    m_site.reset();
}

void ReaderTestCase::init() {
    m_site->clearRequests();
}
