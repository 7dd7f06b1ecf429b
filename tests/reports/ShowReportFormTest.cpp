#include "ShowReportForm.h"

#include <QWidget>
#include <gtest/gtest.h>

namespace {

struct ConfWindow : QWidget
{
    int ConfID = 0;
};

TEST(ShowReportFormTest, SameConfigurationRaisesOtherConfigurationRebuilds)
{
    QPointer<ConfWindow> form;
    int built = 0;
    const auto create = [&built] {
        ++built;
        return new ConfWindow;
    };
    ConfWindow* first = ShowReportForm(form, 1, create);
    EXPECT_EQ(first->ConfID, 1);
    EXPECT_TRUE(first->isVisible());

    EXPECT_EQ(ShowReportForm(form, 1, create), first);
    EXPECT_EQ(ShowReportForm(form, -1, create), first);
    EXPECT_EQ(built, 1);

    ConfWindow* second = ShowReportForm(form, 0, create);
    EXPECT_EQ(built, 2);
    EXPECT_EQ(second->ConfID, 0);
    EXPECT_EQ(form.data(), second);
    delete second;
}

} // namespace
