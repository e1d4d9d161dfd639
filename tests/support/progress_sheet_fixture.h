#pragma once

#include "dialogs/progress_sheet_dialog.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTest>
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
    // The dialog of the sheet once it is up: a sheet comes only after its job has run for a moment.
    ProgressSheetDialog* shownSheet(ProgressToken token)
    {
        (void)QTest::qWaitFor(
            [&] {
                const ProgressSheetDialog* dialog = presenter.dialogFor(token);
                return dialog && dialog->isVisible();
            },
            10000);
        return presenter.dialogFor(token);
    }

    QWidget window;
    ProgressSheetDialogPresenter presenter{&window};
};

}  // namespace brambole::test
