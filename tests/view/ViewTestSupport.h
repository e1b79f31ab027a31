// Shared helpers of the dashboard view tests: a temporary data folder, widget look-ups, result
// records.
#pragma once

#include "EventDashboard/ui/EventDashboardDlg.h"

#include "EventDashboard/ui/EventDashboardLineChart.h"
#include "EventDashboard/ui/EventDashboardMultiBarChart.h"
#include "TarnelGUIToolkit/TableWidget.h"

#include <QApplication>
#include <QDate>
#include <QLabel>
#include <QLocale>
#include <QMetaObject>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace viewtest {

using EventDashboard::CEventDashboardDlg;
using EventDashboard::CEventDashboardLineChart;
using EventDashboard::CEventDashboardMultiBarChart;

inline const char* const kSwatchNames[15] = {
    "m_pLabelColorOne",      "m_pLabelColorTwo",      "m_pLabelColorThree",  "m_pLabelColorFour",
    "m_pLabelColorFive",     "m_pLabelColorSix",      "m_pLabelColorSeven",  "m_pLabelColorEight",
    "m_pLabelColorNine",     "m_pLabelColorTen",      "m_pLabelColorEleven", "m_pLabelColorTwelve",
    "m_pLabelColorThirteen", "m_pLabelColorFourteen", "m_pLabelColorFifteen"};
inline const char* const kTitleNames[15] = {
    "m_pLabelTitleOne",      "m_pLabelTitleTwo",      "m_pLabelTitleThree",  "m_pLabelTitleFour",
    "m_pLabelTitleFive",     "m_pLabelTitleSix",      "m_pLabelTitleSeven",  "m_pLabelTitleEight",
    "m_pLabelTitleNine",     "m_pLabelTitleTen",      "m_pLabelTitleEleven", "m_pLabelTitleTwelve",
    "m_pLabelTitleThirteen", "m_pLabelTitleFourteen", "m_pLabelTitleFifteen"};

template <class T> T* child(const QWidget& view, const char* name)
{
    T* widget = view.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
}

inline CEventDashboardMultiBarChart* barChart(const QWidget& view)
{
    return child<CEventDashboardMultiBarChart>(view, "m_pWidMultiBarChart");
}
inline CEventDashboardLineChart* lineChart(const QWidget& view)
{
    return child<CEventDashboardLineChart>(view, "m_pWidLineChart");
}
inline TarnelGUIToolkit::CTableWidget* table(const QWidget& view)
{
    return child<TarnelGUIToolkit::CTableWidget>(view, "m_pTableViewData");
}
inline QString labelText(const QWidget& view, const char* name)
{
    QLabel* label = child<QLabel>(view, name);
    return label ? label->text() : QString();
}

inline bool hiddenInView(const QWidget* widget)
{
    return widget == nullptr || widget->isHidden();
}

// The dates from `days - 1` days ago to today, oldest first.
inline QStringList lastDays(int days)
{
    QStringList dates;
    for (int i = days - 1; i >= 0; --i)
        dates << QDate::currentDate().addDays(-i).toString(QStringLiteral("yyyy-MM-dd"));
    return dates;
}

// A list string from keys: each followed by a comma.
inline std::string listOf(const std::vector<std::string>& keys)
{
    std::string list;
    for (const std::string& key : keys)
        list += key + ",";
    return list;
}

inline SetupParameters record(const std::vector<std::string>& keys, bool is7Days = true,
                              bool isHalfHour = true)
{
    SetupParameters param;
    param.EventTypes = listOf(keys);
    param.Is7days = is7Days;
    param.IsHalfHour = isHalfHour;
    return param;
}

// Runs the view's slot as the setup dialog's signal would.
inline bool searchWith(CEventDashboardDlg& view, const SetupParameters& param)
{
    return QMetaObject::invokeMethod(&view, "onSearchData", Qt::DirectConnection,
                                     Q_ARG(SetupParameters, param));
}

// Delivers the refresh timer's timeout as the event loop would.
inline bool fireRefresh(const CEventDashboardDlg& view)
{
    return QMetaObject::invokeMethod(const_cast<EventDashboard::CTimer*>(&view.refreshTimer()), "timeout",
                                     Qt::DirectConnection);
}

// The process's data folder; set before anything asks Kestova for it.
inline QTemporaryDir& dataDir()
{
    static QTemporaryDir dir;
    return dir;
}

inline int runTests(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (!dataDir().isValid())
        return 2;
    qputenv("EVENTDASH_DATA_DIR", dataDir().path().toLocal8Bit());
    QApplication app(argc, argv);
    // The expectations are written with the keys as texts and digits without group separators.
    QLocale::setDefault(QLocale::c());
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

} // namespace viewtest
