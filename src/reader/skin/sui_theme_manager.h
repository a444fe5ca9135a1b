#pragma once
// Gives a file theme's style to the controls named in componentList, looked up by object name
// among its window's descendants; controls not in the list keep their own look. It applies
// the style when the theme is set, whenever the theme changes and when the list changes.
// It is a widget only so that a form design can hold it; it is never shown.
//
// Property: componentList (object names).
#include <QPointer>
#include <QStringList>
#include <QWidget>

class TsuiFileTheme;

class TsuiThemeManager : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QStringList componentList READ componentList WRITE setComponentList)

public:
    explicit TsuiThemeManager(QWidget *parent = nullptr);

    QStringList componentList() const { return m_componentList; }
    void setComponentList(const QStringList &names);

    void setFileTheme(TsuiFileTheme *theme);
    // Gives the theme's style to the listed controls now; nothing without a theme.
    void applyTheme();

    void setVisible(bool visible) override;

private:
    QStringList m_componentList;
    QPointer<TsuiFileTheme> m_fileTheme;
    QMetaObject::Connection m_themeConnection;
};
