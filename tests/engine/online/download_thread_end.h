// The process's download thread ends once, after the last test, before the process does, as at engine
// shutdown (DeleteGlobals joins it, so the TLS library's clean-up of the thread is over before the
// process's own). It never comes back once deleted: a suite that ended it would leave the suites run after
// it in the same process without it.
#pragma once

#include <gtest/gtest.h>

#include "online/file_download.h"

namespace onlinetest {

class DownloadThreadEnds : public ::testing::Environment {
public:
    void TearDown() override { TThreadFileDownload::DeleteGlobals(); }
};
inline const ::testing::Environment* const kDownloadThreadEnds =
    ::testing::AddGlobalTestEnvironment(new DownloadThreadEnds);

} // namespace onlinetest
