#pragma once

// The kind of archive operation in progress; `none` while the operations manager is idle.
enum class ZipOperate { none, list, test, extract, compress };
