#pragma once

#include <QString>

// The order of names in the file browser: letter case ignored, runs of digits compared as numbers
// ("file1" < "File2" < "file10"), digits before letters. It depends on no locale, so it gives the same
// order under the C locale as under any other.
//
// It is an order only: two names that compare equal here ("a01" and "A1") are still different names.
// Callers that need to know whether two rows are the same item compare the names exactly.

// A key whose plain (code-unit) comparison gives the name order. Sorting many rows makes each key once.
QString nameOrderKey(const QString& name);

// -1, 0 or +1 in the name order.
int compareNamesForOrder(const QString& a, const QString& b);
