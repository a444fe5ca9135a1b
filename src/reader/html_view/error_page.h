#pragma once
#include <QString>
#include <QUrl>

// Title of the page a pane shows when a load fails; news pages carry a different one.
inline constexpr char16_t kErrorPageTitle[] = u"无法显示网页";

// What went wrong with a load, told to the reader.
struct LoadFailure {
    QString explanation; // one sentence: what happened and what to try
    QString code;        // the engine's code or the answer's type, shown small; may be empty
};

// A network error as the engine reports it: its number and its text ("net::ERR_…").
LoadFailure describeNetError(int code, const QString &engineText);

namespace LoadFailures {
LoadFailure timedOut();
LoadFailure invalidAddress();
LoadFailure rendererGone();
// An answer the pane cannot show (an archive, a program, a PDF), of this type.
LoadFailure unshowable(const QString &mimeType);
} // namespace LoadFailures

QString errorPageHtml(const QUrl &failedUrl, const LoadFailure &failure);
