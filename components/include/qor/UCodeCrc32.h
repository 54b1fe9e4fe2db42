#pragma once

#include <QtGlobal>

namespace qor {

// CRC-32 of zip and PNG (ISO-HDLC, reflected polynomial 0xEDB88320), through zlib.

// Runs the CRC register over count bytes, without the initial or final inversion: start
// from 0xFFFFFFFF and invert the register at the end for the standard value.
void CalcCRC32(const void *bytes, qint64 count, quint32 &crc);

// Checks the lookup table: the CRC-32 of its 256 entries, as 1 024 little-endian bytes,
// must be 0x6FCF9E13.
bool VerifyLookupTbl();

} // namespace qor
