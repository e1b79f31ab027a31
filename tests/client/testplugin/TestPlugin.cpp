// A small AI module for the client's tests: answers the interface and records every call it gets.
#include "Olvaria/AIInterface.h"

#include <QLabel>
#include <QStringList>
#include <QVariant>
#include <QVBoxLayout>

namespace {

// The calls land in the widget's "calls" property, so a test reads them without linking this
// module.
class TestAIWidget : public Olvaria::IAIWidget
{
    Q_OBJECT

public:
    explicit TestAIWidget(QWidget* parent) : IAIWidget(parent)
    {
        setObjectName(QStringLiteral("TestAIWidget"));
        auto* layout = new QVBoxLayout(this);
        auto* label = new QLabel(QStringLiteral("Test module page"), this);
        label->setObjectName(QStringLiteral("m_pLabTestPage"));
        label->setAlignment(Qt::AlignCenter);
        label->setStyleSheet(
            QStringLiteral("background-color: #2d7d46; color: #ffffff; font-size: 20px;"));
        layout->addWidget(label);
        setProperty("calls", QStringList());
    }

    void saveState() override { record(QStringLiteral("saveState")); }
    void readState() override { record(QStringLiteral("readState")); }

public slots:
    void onConfigBtnClicked() override { record(QStringLiteral("onConfigBtnClicked")); }
    void onMinmumBtnClicked() override { record(QStringLiteral("onMinmumBtnClicked")); }
    void onCloseBtnClicked() override { record(QStringLiteral("onCloseBtnClicked")); }

private:
    void record(const QString& call)
    {
        setProperty("calls", property("calls").toStringList() << call);
    }
};

class TestAIInterface : public Olvaria::IAIInterface
{
public:
    QString getObjectName() const override { return QStringLiteral("m_pTestModuleBtn"); }
    // Translated like a real module's name, so tests see whether the client's language is in place.
    QString getAIName() const override { return QObject::tr("Test Module"); }
    QString getAIIconUrl() const override
    {
        return QStringLiteral(":/Images/Images/AIDashboard/event_dashboard_btn.png");
    }
    Olvaria::IAIWidget* getAIWidget(QWidget* parent) override
    {
        if (!m_widget)
            m_widget = new TestAIWidget(parent);
        return m_widget;
    }
    QString getAIDllName() const override { return QStringLiteral("EventDashTestPlugin"); }

private:
    TestAIWidget* m_widget = nullptr;
};

TestAIInterface* g_current = nullptr;

} // namespace

extern "C" Q_DECL_EXPORT Olvaria::IAIInterface* getAIInterface()
{
    g_current = new TestAIInterface;
    return g_current;
}

extern "C" Q_DECL_EXPORT Olvaria::IAIWidget* getAIWidget(QWidget* parent)
{
    return g_current ? g_current->getAIWidget(parent) : nullptr;
}

#include "TestPlugin.moc"
