/*
 * Finds Qt's translation file and installs it in the running application. loadQtTranslations tries
 * the folders from qtTranslationFolders in turn and stops at the first that loads; the named
 * translator, a child of the application, is the sole record that this has happened.
 */
#include "common/ui/translations.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QTranslator>

namespace goods::ui {

QStringList qtTranslationFolders() {
    QStringList folders{QLibraryInfo::path(QLibraryInfo::TranslationsPath)};
    // applicationDirPath() needs an application object; before there is one, the list holds just
    // Qt's own folder.
    if (QCoreApplication::instance() != nullptr)
        folders.append(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("translations")));
    return folders;
}

bool loadQtTranslations() {
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr) return false;
    // The translator lives with the application, so a second call finds it instead of stacking one more.
    const QString objectName = QStringLiteral("goodsQtTranslator");
    if (app->findChild<QTranslator*>(objectName, Qt::FindDirectChildrenOnly) != nullptr) return true;
    auto* translator = new QTranslator(app);
    translator->setObjectName(objectName);
    for (const QString& folder : qtTranslationFolders()) {
        if (translator->load(QString::fromLatin1(qtTranslationName), folder)) {
            QCoreApplication::installTranslator(translator);
            return true;
        }
    }
    // Left alive, the empty translator would be found by name on the next call, which would then
    // report true.
    delete translator;
    return false;
}

}  // namespace goods::ui
