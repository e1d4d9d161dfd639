#include "preview/helper_program.h"

#include <QStandardPaths>

QString HelperProgram::path() const
{
    {
        QMutexLocker locker(&m_lock);
        if (!m_standIn.isEmpty())
            return m_standIn;
    }
    return QStandardPaths::findExecutable(m_name);
}

void HelperProgram::setStandIn(const QString& program)
{
    QMutexLocker locker(&m_lock);
    m_standIn = program;
}
