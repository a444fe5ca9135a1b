#include "save_dialog_driver.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTreeView>

SaveDialogDriver::SaveDialogDriver(const QString &path, int filterIndex)
    : m_path(path), m_filterIndex(filterIndex) {
    connect(&m_timer, &QTimer::timeout, this, &SaveDialogDriver::poll);
    m_timer.start(30);
}

void SaveDialogDriver::poll() {
    QWidget *modal = QApplication::activeModalWidget();
    if (auto *box = qobject_cast<QMessageBox *>(modal);
        box && answered && qobject_cast<QFileDialog *>(box->parent())) {
        replaceQuestion = box->text();
        if (QAbstractButton *yes = box->button(QMessageBox::Yes))
            yes->click();
        return;
    }
    auto *dialog = qobject_cast<QFileDialog *>(modal);
    if (!dialog || answered)
        return;
    auto *list = dialog->findChild<QTreeView *>(QStringLiteral("treeView"));
    if (m_listedWanted > 0 && list) {
        // The list is filled from a thread of its own.
        const int shown = list->model()->rowCount(list->rootIndex());
        if (shown < m_listedWanted && ++m_pollsWaited < 100)
            return;
        for (int row = 0; row < shown; ++row) {
            QStringList texts;
            for (int column = 0; column < list->model()->columnCount(list->rootIndex()); ++column)
                texts << list->model()->index(row, column, list->rootIndex()).data().toString();
            listed << texts;
        }
    }
    answered = true;
    title = dialog->windowTitle();
    folder = dialog->directory().absolutePath();
    filters = dialog->nameFilters();
    if (auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
        suggestedName = edit->text();
    if (list) {
        for (int column = 0; column < list->model()->columnCount(); ++column)
            columns << list->model()->headerData(column, Qt::Horizontal).toString();
    }
    auto *types = dialog->findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
    if (auto *label = dialog->findChild<QLabel *>(QStringLiteral("fileTypeLabel"))) {
        typeLabel = label->text();
        typeLabelHasBuddy = label->buddy() == types;
    }
    if (m_filterIndex < 0) {
        dialog->reject();
        return;
    }
    // As a user does: pick the file type, then type the full name.
    types->setCurrentIndex(m_filterIndex);
    emit types->activated(m_filterIndex);
    dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(m_path);
    QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
}
