// The VST2 bank record, as far as the VST3 wrapper uses it to stay compatible with projects
// saved by a VST2 build: an opaque-chunk bank ("CcnK" / "FBCh"), all fields big-endian.
// Included by the wrapper inside its own namespace, so it includes nothing itself.
#pragma once

struct fxBank
{
    int chunkMagic; // "CcnK"
    int byteSize;   // size of the record after this field, chunk included
    int fxMagic;    // "FBCh": the bank is stored as one opaque chunk
    int version;
    int fxID; // the plug-in's unique ID
    int fxVersion;
    int numPrograms;
    int currentProgram;
    char future[124];

    union
    {
        struct
        {
            int size;
            char chunk[8]; // variable length: the chunk continues past the record
        } data;
    } content;
};

static_assert (sizeof (int) == 4, "fxBank needs 32-bit fields");
static_assert (__builtin_offsetof(fxBank, future) == 32, "fxBank header layout");
static_assert (__builtin_offsetof(fxBank, content.data.size) == 156, "fxBank chunk size offset");
static_assert (__builtin_offsetof(fxBank, content.data.chunk) == 160, "fxBank chunk offset");
