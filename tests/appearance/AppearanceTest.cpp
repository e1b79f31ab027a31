// The dashboard and its setup dialog inside the client's theme, on a real 1280 x 720 X screen, in
// English and German: whole names, buttons drawn, Save in view, accessible names and contrast.
#include "ClientWindow.h"
#include "EventDashboard/ui/EventDashboardDlg.h"
#include "EventDashboard/ui/PeriodPicker.h"
#include "EventDashboard/catalogue/EventTypeCatalogue.h"
#include "EventDashboard/ui/setup/SetupDlg.h"
#include "SimulatorProcess.h"
#include "XvfbServer.h"
#include "resources/EventDashResources.h"

#include "Drumvel/DeviceRegistry.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QStyleOptionComboBox>
#include <QDeadlineTimer>
#include <QLabel>
#include <QLayout>
#include <QLocale>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTranslator>

#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>

namespace {

// Xvfb, the QApplication on it, a device offering every catalogue type, and the client's theme.
class AppearanceEnvironment : public ::testing::Environment
{
public:
    AppearanceEnvironment(int& argc, char** argv) : m_argc(argc), m_argv(argv) {}

    void SetUp() override
    {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (xvfb.isEmpty()) {
            s_problem = "Xvfb is not installed";
            return;
        }
        if (!m_server.start(xvfb, QStringLiteral("1280x720x24"))) {
            s_problem = "Xvfb did not start on any free display";
            return;
        }
        qputenv("DISPLAY", m_server.display().toLocal8Bit());
        qputenv("QT_QPA_PLATFORM", "xcb");
        qputenv("EVENTDASH_DATA_DIR", m_data.path().toLocal8Bit());
        m_app = std::make_unique<QApplication>(m_argc, m_argv);
        ASSERT_TRUE(EventDashResources::ensureRegistered());

        std::string types;
        for (const auto& entry : EventDashboard::eventTypeTable())
            types += (types.empty() ? "" : ",") + std::string(entry.key);
        SimulatorOptions options;
        options.generate.clear();
        options.eventTypes = types;
        m_sim = std::make_unique<SimulatorProcess>(options);
        ASSERT_TRUE(m_sim->isRunning()) << m_sim->startError();
        ::setenv("EVENTDASH_APPEARANCE_PASSWORD", m_sim->password().c_str(), 1);
        Drumvel::DeviceEntry entry;
        entry.name = "Appearance test device";
        entry.baseUrl = m_sim->baseUrl();
        entry.user = m_sim->user();
        entry.passwordEnv = "EVENTDASH_APPEARANCE_PASSWORD";
        std::string error;
        ASSERT_FALSE(Drumvel::CDeviceRegistry::Instance().add(entry, &error).empty()) << error;

        // The client window puts its theme on the application, as it does for every module.
        m_window = std::make_unique<EventDashClient::ClientWindow>(m_data.filePath("no-modules"),
                                                                   m_data.filePath("w.ini"));
        ASSERT_FALSE(qApp->styleSheet().isEmpty());
    }

    void TearDown() override
    {
        m_window.reset();
        m_sim.reset();
        m_app.reset();
        m_server.stop();
    }

    static EventDashClient::ClientWindow* window() { return s_self->m_window.get(); }
    static const char* problem() { return s_problem; }
    static AppearanceEnvironment* s_self;

private:
    static const char* s_problem;
    int& m_argc;
    char** m_argv;
    QTemporaryDir m_data;
    XvfbServer m_server;
    std::unique_ptr<QApplication> m_app;
    std::unique_ptr<SimulatorProcess> m_sim;
    std::unique_ptr<EventDashClient::ClientWindow> m_window;
};
AppearanceEnvironment* AppearanceEnvironment::s_self = nullptr;
const char* AppearanceEnvironment::s_problem = nullptr;

#define REQUIRE_SCREEN()                                                                           \
    do {                                                                                           \
        if (AppearanceEnvironment::problem())                                                      \
            GTEST_SKIP() << AppearanceEnvironment::problem();                                      \
    } while (false)

// The language and number format, for one test's life.
class ScopedLanguage
{
public:
    explicit ScopedLanguage(const char* lang)
    {
        EXPECT_TRUE(m_translator.load(QStringLiteral(":/i18n/eventdash_%1.qm").arg(lang)));
        QCoreApplication::installTranslator(&m_translator);
        QLocale::setDefault(QLocale(QString::fromLatin1(lang)));
    }
    ~ScopedLanguage()
    {
        QCoreApplication::removeTranslator(&m_translator);
        QLocale::setDefault(QLocale::c());
    }

private:
    QTranslator m_translator;
};

template <class T> T* child(const QObject& parent, const char* name)
{
    T* widget = parent.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
}

QRect globalRect(const QWidget& widget)
{
    return QRect(widget.mapToGlobal(QPoint(0, 0)), widget.size());
}

// Runs the event loop until `done` holds (true) or 30 s have passed (false).
template <class F> bool waitFor(F done)
{
    QDeadlineTimer deadline(30000);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(20);
    }
    return true;
}

// The device offers every catalogue type: a box each.
size_t offeredTypes()
{
    return EventDashboard::EventTypeCatalogue::eventTypeTable().size();
}

// The dashboard with its setup dialog shown, filled with the device's types.
struct ShownSetup
{
    EventDashboard::CEventDashboardDlg view;
    EventDashboard::CSetupDlg* dialog = nullptr;

    ShownSetup()
    {
        view.resize(1280, 680);
        view.show();
        dialog = view.setupDlg();
        view.showSetupDlg();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog));
        // Every type the device offers is in the grid once the capability answer is in.
        EXPECT_TRUE(waitFor([this] { return visibleBoxes() >= offeredTypes(); }))
            << visibleBoxes() << " types shown";
    }
    size_t visibleBoxes() const
    {
        size_t n = 0;
        for (const QCheckBox* box : dialog->findChildren<QCheckBox*>())
            n += box->isVisibleTo(dialog) ? 1 : 0;
        return n;
    }
};

class LanguageTest : public ::testing::TestWithParam<const char*>
{
};

// sRGB relative luminance and the contrast ratio of two colours.
double luminance(const QColor& c)
{
    auto channel = [](double v) {
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}
double contrast(const QColor& a, const QColor& b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The colour most pixels of `area` have in `image`: the background behind a text.
QColor dominantColour(const QImage& image, const QRect& area)
{
    std::map<QRgb, int> counts;
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            ++counts[image.pixel(x, y) | 0xff000000u];
    QRgb best = 0;
    int most = -1;
    for (const auto& [rgb, n] : counts)
        if (n > most) {
            best = rgb;
            most = n;
        }
    return QColor(best);
}

} // namespace

// At 1280 x 720 the dialog keeps to 90 % of the screen, Save and Cancel are on it, the 38 types
// scroll, and no name is cut, in either language.
TEST_P(LanguageTest, SetupDialogFitsTheSmallestScreen)
{
    REQUIRE_SCREEN();
    ScopedLanguage language(GetParam());
    ShownSetup shown;
    EventDashboard::CSetupDlg& dlg = *shown.dialog;

    const QRect screen = dlg.screen()->availableGeometry();
    ASSERT_EQ(screen.size(), QSize(1280, 720));
    const QRect frame = dlg.frameGeometry();
    EXPECT_TRUE(screen.contains(frame))
        << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
    EXPECT_LE(frame.height(), 0.9 * screen.height());
    EXPECT_LE(frame.width(), 0.9 * screen.width());

    for (const char* name : {"m_pBtnOK", "m_pBtnCancel", "m_pBtnClosed"}) {
        SCOPED_TRACE(name);
        QPushButton* button = child<QPushButton>(dlg, name);
        ASSERT_NE(button, nullptr);
        EXPECT_TRUE(button->isVisible());
        EXPECT_TRUE(screen.contains(globalRect(*button)));
        EXPECT_TRUE(dlg.rect().contains(QRect(button->mapTo(&dlg, QPoint()), button->size())));
    }

    QScrollArea* area = child<QScrollArea>(dlg, "m_pScrollEventTypes");
    ASSERT_NE(area, nullptr);
    EXPECT_GT(area->widget()->height(), area->viewport()->height());
    EXPECT_TRUE(area->verticalScrollBar()->isVisible());
    // While the types scroll they take all the spare height: no band opens below the rows.
    QLayout* column = area->parentWidget()->layout();
    ASSERT_NE(column, nullptr);
    QLayoutItem* below = column->itemAt(column->count() - 1);
    ASSERT_NE(below->spacerItem(), nullptr);
    EXPECT_TRUE(waitFor([below] {
        return below->geometry().height() <= below->sizeHint().height();
    })) << below->geometry().height()
        << " below the rows";
    // Every name whole, and no box reaching under its neighbour or out of the view.
    for (const QCheckBox* box : dlg.findChildren<QCheckBox*>()) {
        if (!box->isVisibleTo(&dlg))
            continue;
        SCOPED_TRACE(box->text().toStdString());
        EXPECT_GE(box->width(), box->sizeHint().width());
        EXPECT_LE(box->mapTo(area->widget(), QPoint(box->width(), 0)).x(),
                  area->viewport()->width());
    }
    EXPECT_EQ(dlg.windowTitle(), dlg.accessibleName());
    EXPECT_EQ(dlg.windowTitle(), GetParam() == std::string("de")
                                     ? QString::fromUtf8("Einstellungen des Ereignis-Dashboards")
                                     : QStringLiteral("Event Dashboard settings"));
}

INSTANTIATE_TEST_SUITE_P(Languages, LanguageTest, ::testing::Values("en", "de"),
                         [](const auto& info) { return std::string(info.param); });

// The client's theme gives every QPushButton padding and a minimum height; the module's own
// buttons still draw their images and keep their sizes.
TEST(ModuleLook, ButtonsKeepTheirLookUnderTheClientsTheme)
{
    REQUIRE_SCREEN();
    ScopedLanguage language("en");
    ShownSetup shown;

    struct Case
    {
        const QWidget* root;
        const char* name;
        QColor ink; // the image's colour at rest
    };
    const Case images[] = {{&shown.view, "m_pBtnSetup", QColor(0xAE, 0xB8, 0xC6)},
                           {shown.dialog, "m_pBtnClosed", QColor(0xAE, 0xB8, 0xC6)}};
    for (const Case& c : images) {
        SCOPED_TRACE(c.name);
        QPushButton* button = child<QPushButton>(*c.root, c.name);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->size(), QSize(24, 24));
        const QImage image = button->grab().toImage();
        int inked = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                inked += contrast(image.pixelColor(x, y), c.ink) < 1.2 ? 1 : 0;
        EXPECT_GT(inked, 40) << "the image is not drawn";
    }

    QPushButton* save = child<QPushButton>(*shown.dialog, "m_pBtnOK");
    QPushButton* cancel = child<QPushButton>(*shown.dialog, "m_pBtnCancel");
    ASSERT_TRUE(save && cancel);
    EXPECT_GE(save->height(), 32);
    EXPECT_EQ(save->height(), cancel->height());
    EXPECT_EQ(save->mapToGlobal(QPoint()).y(), cancel->mapToGlobal(QPoint()).y());
}

// What a screen reader reads: a name on every button (and a description where it shows only an
// image), and each caption of the setup form linked to its control.
TEST_P(LanguageTest, EveryButtonHasAnAccessibleNameAndEveryCaptionItsControl)
{
    REQUIRE_SCREEN();
    ScopedLanguage language(GetParam());
    EventDashClient::ClientWindow client(QStringLiteral("/nonexistent-module-folder"), QString());
    ShownSetup shown;

    for (const QWidget* root :
         {static_cast<const QWidget*>(&client), static_cast<const QWidget*>(&shown.view)}) {
        for (QAbstractButton* button : root->findChildren<QAbstractButton*>()) {
            SCOPED_TRACE(button->objectName().toStdString());
            QAccessibleInterface* item = QAccessible::queryAccessibleInterface(button);
            ASSERT_NE(item, nullptr);
            const QString name = item->text(QAccessible::Name);
            EXPECT_FALSE(name.trimmed().isEmpty());
            EXPECT_NE(name, QStringLiteral("X"));
            if (button->text().isEmpty())
                EXPECT_FALSE(item->text(QAccessible::Description).isEmpty());
        }
    }

    struct Caption
    {
        const char* label;
        const char* control;
    };
    const Caption captions[] = {{"m_pLabelDevice", "m_pDeviceComboBox"},
                                {"m_pLabelEventType", "m_pScrollEventTypes"},
                                {"m_PLabelStatisticTime", "m_pBtn7day"},
                                {"m_pLabelRefreshTime", "m_pBtnHalfHour"}};
    for (const Caption& c : captions) {
        SCOPED_TRACE(c.label);
        QLabel* label = child<QLabel>(*shown.dialog, c.label);
        QWidget* control = child<QWidget>(*shown.dialog, c.control);
        ASSERT_TRUE(label && control);
        EXPECT_EQ(label->buddy(), control);
        // The caption's words reach the screen reader with the control itself.
        QAccessibleInterface* item = QAccessible::queryAccessibleInterface(control);
        ASSERT_NE(item, nullptr);
        EXPECT_FALSE(label->text().isEmpty());
        EXPECT_TRUE(item->text(QAccessible::Name) == label->text() ||
                    item->text(QAccessible::Description) == label->text())
            << item->text(QAccessible::Name).toStdString();
    }
}

// The header's period list draws its drop-down arrow under the client's theme (which styles
// every drop-down, and so draws an arrow only where an image is given).
TEST(ModuleLook, ThePeriodListShowsItsDropDownArrow)
{
    REQUIRE_SCREEN();
    ScopedLanguage language("en");
    EventDashboard::CEventDashboardDlg view;
    view.resize(1280, 680);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    // Shown for the look only: without settings the view keeps it hidden.
    view.periodPicker()->show();
    QApplication::processEvents();
    QComboBox* box = view.periodPicker()->periodBox();
    ASSERT_TRUE(box->isVisible());
    QStyleOptionComboBox option;
    option.initFrom(box);
    option.subControls = QStyle::SC_All;
    const QRect arrow = box->style()
                            ->subControlRect(QStyle::CC_ComboBox, &option,
                                             QStyle::SC_ComboBoxArrow, box)
                            .adjusted(2, 2, -2, -2);
    ASSERT_GE(arrow.width(), 8);
    const QImage image = box->grab().toImage();
    const QColor ground = dominantColour(image, arrow);
    int inked = 0;
    for (int y = arrow.top(); y <= arrow.bottom(); ++y)
        for (int x = arrow.left(); x <= arrow.right(); ++x)
            inked += contrast(image.pixelColor(x, y), ground) > 2.0 ? 1 : 0;
    EXPECT_GE(inked, 8) << "no arrow in " << arrow.width() << "x" << arrow.height();
}

// Text against the background it is drawn on, as the user sees it: at least 4.5:1.
TEST(ModuleLook, TextsContrastWithTheirBackground)
{
    REQUIRE_SCREEN();
    ScopedLanguage language("en");
    ShownSetup shown;
    const QImage viewImage = shown.view.grab().toImage();
    const QImage dialogImage = shown.dialog->grab().toImage();

    struct Case
    {
        const QWidget* root;
        const QImage* image;
        const char* name;
    };
    const Case cases[] = {
        {&shown.view, &viewImage, "m_pLabelCountNum"},
        {&shown.view, &viewImage, "m_pLabelStatisticTime"},
        {shown.dialog, &dialogImage, "mpLableTip"},
        {shown.dialog, &dialogImage, "m_pLabelDevice"},
        {shown.dialog, &dialogImage, "m_pLabelTitle"},
        {shown.dialog, &dialogImage, "m_pBtnOK"},
        {shown.dialog, &dialogImage, "m_pBtnCancel"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget* widget = child<QWidget>(*c.root, c.name);
        ASSERT_NE(widget, nullptr);
        widget->ensurePolished();
        const QColor text = widget->palette().color(widget->foregroundRole());
        const QRect area(widget->mapTo(c.root, QPoint()), widget->size());
        const QColor background = dominantColour(*c.image, area);
        EXPECT_GE(contrast(text, background), 4.5)
            << text.name().toStdString() << " on " << background.name().toStdString();
    }
}

// The same for every text a user can see on the dashboard, in the setup dialog and in the
// client's frame: labels and the words on enabled buttons.
TEST(ModuleLook, EveryVisibleTextContrastsWithItsBackground)
{
    REQUIRE_SCREEN();
    ScopedLanguage language("en");
    ShownSetup shown;
    EventDashClient::ClientWindow client(QStringLiteral("/nonexistent-module-folder"), QString());
    client.resize(1280, 680);
    client.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&client));

    int checked = 0;
    for (QWidget* root : {static_cast<QWidget*>(&client), static_cast<QWidget*>(&shown.view),
                          static_cast<QWidget*>(shown.dialog)}) {
        const QImage image = root->grab().toImage();
        for (QWidget* widget : root->findChildren<QWidget*>()) {
            const auto* label = qobject_cast<QLabel*>(widget);
            const auto* button = qobject_cast<QAbstractButton*>(widget);
            const QString text = label ? label->text() : button ? button->text() : QString();
            if (text.trimmed().isEmpty() || !widget->isVisibleTo(root) || !widget->isEnabled() ||
                widget->window() != root)
                continue;
            SCOPED_TRACE(widget->objectName().toStdString() + " \"" + text.toStdString() + "\"");
            const QColor ink = widget->palette().color(widget->foregroundRole());
            const QRect area(widget->mapTo(root, QPoint()), widget->size());
            const QColor background = dominantColour(image, area);
            EXPECT_GE(contrast(ink, background), 4.5)
                << ink.name().toStdString() << " on " << background.name().toStdString();
            ++checked;
        }
    }
    EXPECT_GT(checked, 20); // the loop saw the texts
}

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    AppearanceEnvironment::s_self = new AppearanceEnvironment(argc, argv);
    ::testing::AddGlobalTestEnvironment(AppearanceEnvironment::s_self);
    return RUN_ALL_TESTS();
}
