#include <gtest/gtest.h>
#include "console/headless/headless.h"
#include "shell/shell.h"
TEST(Smoke, Runs) {
  tb::HeadlessConsole con;
  con.esc();
  EXPECT_EQ(tb::run(con), 0);
}
