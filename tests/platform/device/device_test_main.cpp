// The device tests' own main. Qt 6.4's PulseAudio backend closes its server connection from a
// static destructor at exit while its mainloop thread may still be dispatching a packet, which
// now and then aborts the process inside libpulse ("Assertion 'pd' failed") after every test has
// reported. The results are final once the tests have run, so the process ends here without
// running the static destructors.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  const int result = RUN_ALL_TESTS();
  std::fflush(nullptr);
  std::_Exit(result);
}
