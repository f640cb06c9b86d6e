// tests/store/store_fixture.h -- a scratch directory with a fresh mailbox.
#pragma once
#include <string>
#include <vector>

#include "store/mailbox.h"
#include "tests/support/scratch.h"

class StoreTest : public ScratchDir {
 protected:
  void SetUp() override;
  void TearDown() override;
};

// Every record of EMAIL.DAT, the header first.
std::vector<mail_record> email_records();

// Appends an item as the composer or the import would leave it.
int add_item(int kind, int state, const char* status, int sig = 0, const char* to = "BOB");

// The text of a received record, as stored in EMAIL.TXT.
std::string stored_text(const mail_record& r);

std::string fixture(const std::string& name);   // a file of tests/store/fixtures
