#pragma once
// Common ground of the online tests: the configuration pointed at the test's own
// servers with short time limits, beeps and shell opens counted, all restored after.
#include "desktop/platform.h"
#include "online/busy_cursor.h"
#include "online/online_config.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace onlinetest {

class OnlineFixture : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = online::onlineConfig();
        online::OnlineConfig c;
        c.connectTimeoutMs = 2000;
        c.requestTimeoutMs = 3000;
        c.pageTimeoutMs = 5000;
        c.lookupTimeoutMs = 4000;
        online::setOnlineConfig(c);
        core::setBeepHandler([this] { ++beeps; });
        core::setShellOpenHandler([this](const QString& target) {
            opened << target;
            return true;
        });
    }

    void TearDown() override {
        online::SetHourglass(false);
        core::setBeepHandler({});
        core::setShellOpenHandler({});
        online::setOnlineConfig(saved_);
    }

    // Changes the configuration in use.
    template <typename Change>
    void configure(Change change) {
        online::OnlineConfig c = online::onlineConfig();
        change(c);
        online::setOnlineConfig(c);
    }

    int beeps = 0;
    QStringList opened;

private:
    online::OnlineConfig saved_;
};

}  // namespace onlinetest
