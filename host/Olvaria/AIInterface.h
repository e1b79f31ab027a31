// The contract between the client and an AI plug-in: the module's interface object and its widget.
#pragma once

#include <QString>
#include <QWidget>

#if defined(OLVARIA_LIBRARY)
#define OLVARIA_EXPORT Q_DECL_EXPORT
#else
#define OLVARIA_EXPORT Q_DECL_IMPORT
#endif

namespace Olvaria {

class IAIWidget;

// What the client asks of a loaded module. The virtual order is part of the binary contract with
// plug-ins built separately: never reorder, only append.
class OLVARIA_EXPORT IAIInterface
{
public:
    virtual ~IAIInterface();
    virtual QString getObjectName() const = 0; // object name of the module's button
    virtual QString getAIName() const = 0;     // translated display name
    virtual QString getAIIconUrl() const = 0;  // icon, usually a Qt resource path
    virtual IAIWidget* getAIWidget(QWidget* parent) = 0;
    virtual QString getAIDllName() const = 0; // library base name, without "lib" and ".so"
};

// The module's widget inside the client's window. The client forwards its frame buttons to the
// three slots; the defaults do nothing so a module overrides only what it needs.
class OLVARIA_EXPORT IAIWidget : public QWidget
{
    Q_OBJECT

public:
    explicit IAIWidget(QWidget* parent = nullptr);
    ~IAIWidget() override;

    virtual void saveState();
    virtual void readState();

public slots:
    virtual void onConfigBtnClicked();
    virtual void onMinmumBtnClicked();
    virtual void onCloseBtnClicked();
};

} // namespace Olvaria

// The module's exported entry points, looked up by these plain names.
extern "C" {
typedef Olvaria::IAIInterface* (*OlvariaGetAIInterfaceFn)();
typedef Olvaria::IAIWidget* (*OlvariaGetAIWidgetFn)(QWidget* parent);
}
