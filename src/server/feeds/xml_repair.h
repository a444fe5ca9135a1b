#pragma once
// Mends what real feeds commonly get wrong before the XML parser sees them, on UTF-8 text:
// - an HTML entity (&nbsp;, &mdash;, ...) becomes its character reference, since a feed declares none;
// - an & that starts no reference becomes &amp;, and so does a reference to an unknown entity;
// - a character reference or a control character that XML does not allow is dropped;
// - the document type declaration is dropped, so that no entity a feed declares is ever expanded
//   and no external document is ever read.
// CDATA sections and comments are left as they are, but for control characters.
#include <QByteArray>

QByteArray repairXml(const QByteArray &utf8);
