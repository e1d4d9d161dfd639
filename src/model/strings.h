#pragma once

#include <QString>

// User-visible texts are keys beginning with "msg." looked up in the string tables
// (resources/strings/en/*.json, one file per area, embedded in the program).
//
// A key without a text is shown as the key itself, so a missing entry is visible rather
// than blank; the strings test fails the build's tests when code uses such a key.
QString localizedString(const QString& key);

// True when the table holds a text for the key.
bool hasLocalizedString(const QString& key);
