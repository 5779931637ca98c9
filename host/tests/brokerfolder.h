/*
 * brokerfolder.h: the base of the tests that drive GLYPHR16 through the
 * font broker: a host folder made drive C:'s root, a broker with its
 * producer, and font files written there and opened by DOS name.
 */
#ifndef HOST_TESTS_BROKERFOLDER_H
#define HOST_TESTS_BROKERFOLDER_H

#include "fontbroker.h"

#include "cvtest/fontfile.h"
#include "cvtest/needs.h"
#include "win16/dosfile.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

class BrokerFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    CVTEST_NEEDS(!cvtest_DejaVu("DejaVuSans.ttf").empty(), "fonts-dejavu-core");
    ASSERT_NE(mkdtemp(folder_), nullptr);
    ASSERT_TRUE(w16dos_SetRoot(folder_));
    ASSERT_TRUE(broker_.Open()) << broker_.error();
  }
  void TearDown() override {
    w16dos_SetRoot(nullptr);
    for (const std::string &f : files_) std::remove(f.c_str());
    rmdir(folder_);
  }

  // Writes the bytes as C:\NAME and opens them through the producer: the
  // handle, or null.
  template <class Handle>
  Handle *openFile(const std::string &dosName, const std::string &bytes) {
    const std::string path = std::string(folder_) + "/" + dosName;
    FILE *f = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    files_.push_back(path);
    const std::string dos = "C:\\" + dosName;
    return dlm_Call<Handle *>(broker_.producer(), DLM_CFP_CREATEFONTFROMFILE, int32_t{0}, int32_t{0}, dos.c_str(),
                              static_cast<void *>(nullptr), &error_);
  }

  FontBroker broker_;
  int32_t error_ = 0;
  char folder_[32] = "/tmp/fontbrokerXXXXXX";
  std::vector<std::string> files_;
};

#endif
