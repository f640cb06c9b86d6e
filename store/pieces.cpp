// store/pieces.cpp
#include "store/pieces.h"

#include <cstring>

#include "platform/dos.h"

FILE* pieces_fopen(const char* name) {
  FILE* f = dos_fopen(name, "rb");
  if (f) setvbuf(f, nullptr, _IOFBF, 1 << 16);
  return f;
}

void pieces_open(PieceReader* r, FILE* in) {
  r->in = in;
  r->offset = 0;
  r->len = r->at = 0;
  fseek(in, 0, SEEK_SET);
}

int pieces_seek(PieceReader* r, long offset) {
  r->len = r->at = 0;
  r->offset = offset;
  return fseek(r->in, offset, SEEK_SET) == 0 ? 0 : 1;
}

size_t piece_next(PieceReader* r, char* out) {
  size_t n = 0;
  while (n < size_t(kPiece)) {
    if (r->at == r->len) {
      r->len = fread(r->buf, 1, sizeof r->buf, r->in);
      r->at = 0;
      if (r->len == 0) break;
    }
    const char* from = r->buf + r->at;
    size_t room = size_t(kPiece) - n;
    size_t avail = r->len - r->at;
    size_t take = avail < room ? avail : room;
    const void* lf = memchr(from, '\n', take);
    if (lf) take = size_t(static_cast<const char*>(lf) - from) + 1;
    memcpy(out + n, from, take);
    n += take;
    r->at += take;
    if (lf) break;
  }
  out[n] = 0;
  r->offset += long(n);
  return n;
}

bool pieces_failed(const PieceReader* r) { return ferror(r->in) != 0; }
