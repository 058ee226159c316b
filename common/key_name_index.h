// Indexes beside the key-name table, built by the compiler from the rows
// themselves, so that a lookup compares a handful of rows instead of
// walking all 632 (every bracketed name starts with "<", so a first-byte
// test alone passes for hundreds of them).
//
// Each index sorts the row numbers into buckets by a hash; inside a bucket
// the rows keep their table order. All rows that can match a lookup share
// its bucket, so the first match in the bucket is the first match in the
// table, as a walk from the top would find it.
#pragma once
#include <stdint.h>

#include "common/key_names.h"

namespace keyindex {

// txt2kvn has little room left in its 64 KiB: its index by name has half
// the buckets, and the length beside each row makes the extra rows cheap
// to pass over. kvn2txt has room for one bucket for every hash value.
constexpr uint16_t nameBucketCount = 128;
constexpr uint16_t codeBucketCount = 256;
// The longest bucket each index may have: a lookup never looks at more
// rows than this. The builder checks them against the table.
constexpr uint16_t mostRowsInNameBucket = 12;
constexpr uint16_t mostRowsInCodeBucket = 8;

// Letters A to Z fold to lower case, as the case-insensitive comparison of
// bracketed tokens does; every other byte stays itself.
constexpr uint8_t foldedByte(char c) {
    return static_cast<uint8_t>((c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c);
}

// The length and three letters: the one after "<", the one before ">" and
// the middle one (for a one-letter name, that letter thrice) tell nearly
// all names apart; hashing every letter would cost more than the few
// extra comparisons it saves. Setting bit 5 folds every letter, so a name
// hashes alike in any letter case and one index serves exact and
// case-insensitive lookups (it merges a few other bytes too, such as "@"
// with "`": they share a bucket and the comparison tells them apart).
// 8-bit arithmetic: this runs for every token. A one-character token (most
// of them, in a listing of typed text) takes a shorter road.
constexpr uint8_t nameBucket(const char* text, uint16_t length) {
    if (length == 1) return static_cast<uint8_t>(static_cast<uint8_t>(text[0] | 0x20) % nameBucketCount);
    uint16_t second = length > 1 ? 1 : 0;
    uint16_t lastButOne = length > 1 ? length - 2 : 0;
    uint8_t hash = static_cast<uint8_t>(length);
    hash = static_cast<uint8_t>(hash * 3 + (text[second] | 0x20));
    hash = static_cast<uint8_t>(hash * 3 + (text[lastButOne] | 0x20));
    hash = static_cast<uint8_t>(hash * 3 + (text[(length - 1) / 2] | 0x20));
    return static_cast<uint8_t>(hash % nameBucketCount);
}

constexpr uint8_t codeBucket(uint8_t scanCode, uint8_t character) {
    static_assert(codeBucketCount == 256, "the 8-bit sum is the bucket");
    return static_cast<uint8_t>(scanCode * 3 + character * 5);
}

// An entry of a bucket: the row number in the low bits; the index by name
// keeps the name's length above it, so a lookup passes over rows of another
// length without reading their names, and compares the rest without
// looking for their end.
constexpr uint16_t rowNumberBits = 10;
constexpr uint16_t rowNumberMask = (1u << rowNumberBits) - 1;
static_assert(keyNameRowCount < (1u << rowNumberBits), "row numbers fit below the length");
static_assert(longestKeyName < (1u << (16 - rowNumberBits)), "name lengths fit above the row number");

constexpr uint16_t rowOf(uint16_t entry) { return entry & rowNumberMask; }
constexpr uint16_t nameLengthOf(uint16_t entry) { return entry >> rowNumberBits; }

template <uint16_t BucketCount, uint16_t RowCount>
struct Buckets {
    // Bucket b holds entry[start[b]] up to, not including, entry[start[b + 1]].
    uint16_t start[BucketCount + 1];
    uint16_t entry[RowCount];
};

constexpr uint16_t nameLength(const char* name) {
    uint16_t length = 0;
    while (name[length] != '\0') ++length;
    return length;
}

constexpr uint8_t rowNameBucket(const KeyNameRow& row) { return nameBucket(row.name, nameLength(row.name)); }
constexpr uint8_t rowCodeBucket(const KeyNameRow& row) { return codeBucket(row.scanCode, row.character); }
constexpr uint16_t rowWithNameLength(const KeyNameRow& row, uint16_t number) {
    return static_cast<uint16_t>(number | nameLength(row.name) << rowNumberBits);
}
constexpr uint16_t rowAlone(const KeyNameRow&, uint16_t number) { return number; }

// A counting sort of the first RowCount rows: stable, so each bucket lists
// its rows in table order.
template <uint16_t BucketCount, uint16_t RowCount>
constexpr Buckets<BucketCount, RowCount> sortIntoBuckets(const KeyNameRow* rows,
                                                         uint8_t (*bucketOf)(const KeyNameRow&),
                                                         uint16_t (*entryOf)(const KeyNameRow&, uint16_t)) {
    Buckets<BucketCount, RowCount> buckets{};
    uint16_t next[BucketCount] = {};
    for (uint16_t r = 0; r < RowCount; ++r) ++next[bucketOf(rows[r])];
    buckets.start[0] = 0;
    for (uint16_t b = 0; b < BucketCount; ++b) {
        buckets.start[b + 1] = static_cast<uint16_t>(buckets.start[b] + next[b]);
        next[b] = buckets.start[b];
    }
    for (uint16_t r = 0; r < RowCount; ++r) buckets.entry[next[bucketOf(rows[r])]++] = entryOf(rows[r], r);
    return buckets;
}

template <uint16_t BucketCount, uint16_t RowCount>
constexpr uint16_t longestBucket(const Buckets<BucketCount, RowCount>& buckets) {
    uint16_t longest = 0;
    for (uint16_t b = 0; b < BucketCount; ++b) {
        uint16_t size = static_cast<uint16_t>(buckets.start[b + 1] - buckets.start[b]);
        if (size > longest) longest = size;
    }
    return longest;
}

// By name, entries with their name's length: every row but the end row,
// whose empty name no token matches.
using NameBuckets = Buckets<nameBucketCount, keyNameRowCount>;
// By code: the end row too, since the code word 0000h finds it.
using CodeBuckets = Buckets<codeBucketCount, keyNameRowCount + 1>;

extern const NameBuckets rowsByName;
extern const CodeBuckets rowsByCode;

}  // namespace keyindex
