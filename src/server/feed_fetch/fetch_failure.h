#pragma once
// Why a feed could not be read, told in Chinese on the pages and in English in the log.
#include <QJsonObject>
#include <QString>

struct FetchFailure {
    enum class Kind {
        None,
        TimedOut,         // no whole answer within the time allowed
        TooLarge,         // more bytes than allowed
        TooManyRedirects, // more redirects than allowed, or a loop
        NotWebAddress,    // a redirect to an address that is not http or https
        HttpStatus,       // an answer other than 2xx or 304; detail: the status
        Network,          // no answer: refused, unknown host, TLS, broken; detail: Qt's words
        InsideAddress,    // a redirect that leads inside the network; detail: the address
        NotAFeed,         // an answer that is no RSS or Atom document; detail: its type or root element
        NoItems,          // a feed without a single item that can be shown
    };
    Kind kind = Kind::None;
    QString detail;

    bool failed() const { return kind != Kind::None; }
    QString chinese() const;
    QString english() const;
    QJsonObject toJson() const;
    static FetchFailure fromJson(const QJsonObject &object);
};
