// store/pieces.h -- reading a capture in the import's pieces.
//
// The imports look at a capture a piece at a time: a line of at most 89
// bytes with its line end, or the next 89 bytes of a longer one.  A piece
// may hold any byte (a NUL ends only its words, not the piece).
#pragma once
#include <cstddef>
#include <cstdio>

constexpr int kPiece = 89;

struct PieceReader {
  FILE* in;
  long offset;            // input offset after the last piece taken
  size_t len, at;         // the block in buf, and how much of it is taken
  char buf[32768];
};

// A capture opened for reading, with a stream buffer of the reader's block
// size.
FILE* pieces_fopen(const char* name);
void pieces_open(PieceReader* r, FILE* in);        // reading from the input's start
int pieces_seek(PieceReader* r, long offset);      // 0 done
// The next piece into out (kPiece + 1 bytes, NUL-terminated); its length,
// 0 at the end.
size_t piece_next(PieceReader* r, char* out);
bool pieces_failed(const PieceReader* r);          // a read error, not the end
