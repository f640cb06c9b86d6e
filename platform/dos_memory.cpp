// platform/dos_memory.cpp -- the memory budget that stands for the DOS heap.
#include <cstdlib>
#include <cstring>

#include "platform/dos.h"

namespace {

struct MemoryState {
  long budget = 0;      // 0: not read yet
  long held = 0;
};

MemoryState mem;

// Each block carries its size in front of it.
struct alignas(16) BlockHead {
  size_t size;
};

// "4194304", "512K", "8M"; 0 when the text is no such figure.
long parse_size(const char* text) {
  char* end = nullptr;
  long n = strtol(text, &end, 10);
  if (end == text || n <= 0) return 0;
  if (*end == 'k' || *end == 'K') {
    n = n > kDosMemoryMax / 1024 ? kDosMemoryMax : n * 1024;
    end++;
  } else if (*end == 'm' || *end == 'M') {
    n = n > kDosMemoryMax / (1024 * 1024) ? kDosMemoryMax : n * 1024 * 1024;
    end++;
  }
  return *end == '\0' ? n : 0;
}

long budget() {
  if (mem.budget == 0) {
    const char* env = dos_getenv("ORVIK_MEMORY");
    long n = env ? parse_size(env) : 0;
    mem.budget = n > 0 ? n : kDosMemoryDefault;
  }
  return mem.budget > kDosMemoryMax ? kDosMemoryMax : mem.budget;
}

}  // namespace

long dos_free_memory() {
  long left = budget() - mem.held;
  return left > 0 ? left : 0;
}

void* dos_mem_alloc(size_t bytes) {
  if (bytes == 0 || bytes > size_t(dos_free_memory())) return nullptr;
  auto* head = static_cast<BlockHead*>(malloc(sizeof(BlockHead) + bytes));
  if (!head) return nullptr;
  head->size = bytes;
  mem.held += long(bytes);
  return head + 1;
}

void dos_mem_free(void* block) {
  if (!block) return;
  BlockHead* head = static_cast<BlockHead*>(block) - 1;
  mem.held -= long(head->size);
  free(head);
}

void dos_set_memory_budget(long bytes) { mem.budget = bytes; }
