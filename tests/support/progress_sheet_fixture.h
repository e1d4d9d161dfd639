#pragma once

#include "dialogs/progress_sheet_dialog.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>
#include <gtest/gtest.h>

namespace brambole::test {

// A shown window whose progress sheets are real dialogs; a sheet left up by a test is taken down.
class ProgressSheetFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        window.resize(800, 500);
        window.show();
        platform::setProgressSheetPresenter(&presenter);
    }
    void TearDown() override
    {
        if (auto s = platform::currentProgressSheet())
            globalHideProgressBar(s->token());
        platform::setProgressSheetPresenter(nullptr);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    QWidget window;
    ProgressSheetDialogPresenter presenter{&window};
};

}  // namespace brambole::test
