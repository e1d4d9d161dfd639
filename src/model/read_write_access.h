#pragma once

// The kind of access a folder check asks for.
enum class ReadWriteAccess { readOnly, writeOnly, readAndWrite };
