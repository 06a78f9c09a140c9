#include "platform/SpreadsheetWriter.h"

#include "model/Errors.h"
#include "model/SpreadsheetLayout.h"
#include "platform/CodePage.h"
#include "platform/RichText.h"

#include <QFile>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <xlsxwriter.h>

namespace {

/** The UTF-8 bytes cut after the cell's limit of characters (code points). */
QByteArray limitedUtf8(const QString &text)
{
    QByteArray bytes = text.toUtf8();
    int characters = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        // Every byte but a continuation byte starts a character.
        if ((static_cast<unsigned char>(bytes[i]) & 0xC0) != 0x80
            && ++characters > SpreadsheetWriter::MaxCellCharacters) {
            bytes.truncate(i);
            break;
        }
    }
    return bytes;
}

EInOutError failure(const QString &path, const QString &reason)
{
    return EInOutError(QStringLiteral("The spreadsheet %1 could not be written: %2")
                           .arg(path, reason)
                           .toStdString());
}

EInOutError failure(const QString &path, lxw_error error)
{
    return failure(path, QString::fromUtf8(lxw_strerror(error)));
}

} // namespace

QString SpreadsheetWriter::cellText(const TSpreadsheetCell &cell)
{
    switch (cell.Kind) {
    case TCellText::Plain:
        return CodePage::toQString(cell.Text);
    case TCellText::Utf8:
        return QString::fromUtf8(cell.Text.data(), static_cast<qsizetype>(cell.Text.size()));
    case TCellText::Rich: {
        QString text = RichText::toPlainText(cell.Text);
        // The last paragraph's end is no part of the text.
        while (text.endsWith(QLatin1Char('\n')))
            text.chop(1);
        return text;
    }
    }
    return {};
}

void SpreadsheetWriter::write(const QString &path, const TSpreadsheetLayout &layout)
{
    if (layout.LastRow > MaxRows)
        throw EInOutError(QStringLiteral("The project needs %1 rows; a worksheet holds %2.")
                              .arg(layout.LastRow)
                              .arg(MaxRows)
                              .toStdString());
    // Written beside the target and renamed over it when complete, so that a failure leaves an
    // earlier export as it was.
    QTemporaryFile part(path + QStringLiteral(".XXXXXX"));
    if (!part.open())
        throw failure(path, part.errorString());
    part.close();
    // A temporary file is the owner's alone; the export is an ordinary document.
    part.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
        | QFileDevice::ReadOther);
    const QByteArray partName = QFile::encodeName(part.fileName());
    lxw_workbook *workbook = workbook_new(partName.constData());
    if (!workbook)
        throw failure(path, LXW_ERROR_MEMORY_MALLOC_FAILED);
    lxw_worksheet *worksheet = workbook_add_worksheet(workbook, nullptr);
    lxw_error error = worksheet ? LXW_NO_ERROR : LXW_ERROR_MEMORY_MALLOC_FAILED;
    for (const TSpreadsheetCell &cell : layout.Cells) {
        if (error != LXW_NO_ERROR)
            break;
        const QString text = cellText(cell);
        if (text.isEmpty())
            continue;
        error = worksheet_write_string(worksheet, static_cast<lxw_row_t>(cell.Row - 1),
            static_cast<lxw_col_t>(cell.Column - 1), limitedUtf8(text).constData(), nullptr);
    }
    // Closing writes the file and frees the workbook, also after a failed cell.
    const lxw_error closed = workbook_close(workbook);
    if (error == LXW_NO_ERROR)
        error = closed;
    if (error != LXW_NO_ERROR)
        throw failure(path, error);
    if (std::rename(partName.constData(), QFile::encodeName(path).constData()) != 0)
        throw failure(path, QString::fromLocal8Bit(std::strerror(errno)));
    part.setAutoRemove(false);
}
