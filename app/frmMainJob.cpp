// The main window as a view of the job: whatever changes the job (a command, its undo or
// its redo, from this window or another) reaches the source box, the previews and the
// sentence through one notification.

#include <QCheckBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>

#include "app/frmMain.h"
#include "job/JobCommands.h"
#include "job/qt/UndoActions.h"
#include "palette/Mappings.h"
#include "picture/qt/FileNames.h"
#include "platform/qt/PictureBox.h"

namespace tessarine {

void frmMain::observeJob() {
    jobObserver_ =
        session_->Current().Observe([this](const job::Change& change) { showJobChange(change); });
    job::AddUndoActions(*session_, *this);
    // The settings as typed are the job's too, so that a project keeps them; typing is no
    // step of the job's history (each box has its own undo).
    for (QLineEdit* box : {txtCellSide, txtCellFontSize, txtCellBetween, txtR, txtG, txtB}) {
        connect(box, &QLineEdit::textChanged, this, &frmMain::storeSettings);
    }
    for (QCheckBox* box : {chkNumbers, chkQuarters}) {
        connect(box, &QCheckBox::toggled, this, &frmMain::storeSettings);
    }
    storeSettings();
}

void frmMain::storeSettings() {
    session_->Apply(std::make_unique<job::SettingsCommand>(
        session_->Current(), job::ChartSettings{
                                 .cellSide = txtCellSide->text().toStdString(),
                                 .cellFontSize = txtCellFontSize->text().toStdString(),
                                 .cellBetween = txtCellBetween->text().toStdString(),
                                 .red = txtR->text().toStdString(),
                                 .green = txtG->text().toStdString(),
                                 .blue = txtB->text().toStdString(),
                                 .numbers = chkNumbers->isChecked(),
                                 .quarters = chkQuarters->isChecked(),
                             }));
}

void frmMain::showSettings() {
    // A copy: each box set below stores the boxes into the job again, which would change
    // what a reference reads before the later boxes are set.
    const job::ChartSettings settings = session_->Current().Settings();
    const auto set = [](QLineEdit* box, const std::string& text) {
        const QString wanted = QString::fromStdString(text);
        if (box->text() != wanted) {
            box->setText(wanted);
        }
    };
    set(txtCellSide, settings.cellSide);
    set(txtCellFontSize, settings.cellFontSize);
    set(txtCellBetween, settings.cellBetween);
    set(txtR, settings.red);
    set(txtG, settings.green);
    set(txtB, settings.blue);
    chkNumbers->setChecked(settings.numbers);
    chkQuarters->setChecked(settings.quarters);
}

void frmMain::showJobChange(const job::Change& change) {
    if (change.Has(job::ChangeKind::Source)) {
        showSource();
    }
    if (change.Has(job::ChangeKind::Mapping) || change.Has(job::ChangeKind::Palettes)) {
        if (!previewsShown_) {
            showPreviews();
        }
        if (PaletteError.has_value()) {
            showRecommendation();
        } else {
            lblBest->clear();
            describePreviews();
        }
    }
    if (change.Has(job::ChangeKind::Settings)) {
        showSettings();
    }
    if (change.Has(job::ChangeKind::Cells)) {
        showCells(change.palette, change.cells);
    }
}

void frmMain::showSource() {
    const job::SourcePicture& source = session_->Current().Source();
    platform::PictureBox* box = picTureD(0);
    for (int y = 0; y < palette::PictureSide; ++y) {
        for (int x = 0; x < palette::PictureSide; ++x) {
            box->SetPixel(x, y,
                          source.pixels[static_cast<std::size_t>(y * palette::PictureSide + x)]);
        }
    }
    box->Refresh();
    // The path keeps the bytes of a name that is not UTF-8.
    sourceFileName_ = picture::NameFromBytes(QByteArray::fromStdString(source.originalPath));
    showSourcePictureHint(source.fit.has_value()
                              ? QSize(palette::PictureSide, palette::PictureSide)
                              : QSize(source.originalWidth, source.originalHeight));
}

void frmMain::showPreviews() {
    if (ColorChoice.has_value()) {
        palette::DrawPreviews(PaletteColors, *ColorChoice, previewSurfaces());
        return;
    }
    // Before the first mapping the previews show nothing but their back colour.
    for (int p = 1; p <= palette::PaletteCount; ++p) {
        picTureD(p)->Clear();
        picTureD(p)->Refresh();
    }
}

void frmMain::showCells(int palette, const std::vector<int>& cells) {
    platform::PictureBox* box = picTureD(palette);
    if (box == nullptr || !ColorChoice.has_value()) {
        return;
    }
    for (const int cell : cells) {
        const int column = cell % palette::PictureSide + 1;
        const int row = cell / palette::PictureSide + 1;
        box->SetPixel(column - 1, row - 1,
                      PaletteColors(palette, (*ColorChoice)(palette, column, row)));
    }
    box->Refresh();
}

void frmMain::storeSource(job::SourcePicture source, const char* text) {
    session_->Do(std::make_unique<job::SourceCommand>(session_->Current(), std::move(source),
                                                      tr(text).toStdString()));
}

} // namespace tessarine
