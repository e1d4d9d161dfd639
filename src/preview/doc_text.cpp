#include "preview/doc_text.h"

#include "preview/helper_program.h"
#include "preview/text_loading.h"
#include "services/file_system_calls.h"

#include <QFile>
#include <QElapsedTimer>
#include <QProcess>


namespace {

constexpr int kConverterTimeLimitMs = 15000;

HelperProgram& converter()
{
    static HelperProgram program(QStringLiteral("antiword"));
    return program;
}

}  // namespace

void setWordConverterProgram(const QString& program)
{
    converter().setStandIn(program);
}

QString convertWordDocumentToText(const QString& strPath)
{
    if (strPath.isEmpty())
        return {};
    QFile file(strPath);
    if (!file.open(QIODevice::ReadOnly)) {
        services::fs::printLine(QStringLiteral("Word Document File Not Found"));
        // Said in the viewer as well: an empty viewer would pass for an empty document.
        return QString::fromLatin1(kDocConversionError);
    }
    file.close();
    const QString program = converter().path();
    if (program.isEmpty())
        return QString::fromLatin1(kDocConversionError);
    QProcess process;
    process.setProgram(program);
    // UTF-8 output, one line per paragraph (the viewer wraps); the path after "--" is never an option.
    process.setArguments({QStringLiteral("-m"), QStringLiteral("UTF-8.txt"), QStringLiteral("-w"), QStringLiteral("0"),
                          QStringLiteral("--"), strPath});
    process.setStandardInputFile(QProcess::nullDevice());
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start(QIODevice::ReadOnly);
    if (!process.waitForStarted(kConverterTimeLimitMs))
        return QString::fromLatin1(kDocConversionError);
    QByteArray output;
    QElapsedTimer clock;
    clock.start();
    bool timedOut = false;
    bool tooLong = false;
    while (process.state() != QProcess::NotRunning) {
        const qint64 left = kConverterTimeLimitMs - clock.elapsed();
        timedOut = left <= 0;
        tooLong = output.size() > kPreviewTextLimit;
        if (timedOut || tooLong) {
            process.kill();
            process.waitForFinished(2000);
            break;
        }
        process.waitForReadyRead(int(qMin<qint64>(left, 200)));
        output += process.readAllStandardOutput();
        process.readAllStandardError();
    }
    output += process.readAllStandardOutput();
    if (timedOut)
        return QString::fromLatin1(kDocConversionError);
    // A converter stopped for writing too much has done its work; otherwise only a clean exit counts.
    if (!tooLong && (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0))
        return QString::fromLatin1(kDocConversionError);
    output.truncate(kPreviewTextLimit);
    return decodePreviewBytes(output, QString(), tooLong).trimmed();
}
