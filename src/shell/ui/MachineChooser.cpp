#include "shell/ui/MachineChooser.h"

#include "platform/demo/DemoMachine.h"
#include "platform/discovery/MachineChoice.h"
#include "platform/discovery/MachineNames.h"
#include "platform/machine/Machine.h"
#include "platform/machine/WineServer.h"
#include "shell/ui/MachineIcons.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <cstdio>
#include <iostream>

namespace lx::ui {

namespace fs = std::filesystem;

namespace {

QString qs(const std::string& s) {
    return QString::fromStdString(s);
}

QString sizeText(std::uintmax_t bytes) {
    if (bytes >= 1024 * 1024)
        return QString("%1 MB").arg(static_cast<double>(bytes) / (1024.0 * 1024.0), 0, 'f', 1);
    return QString("%1 KB").arg((bytes + 1023) / 1024);
}

constexpr int kColumnStatus = 4;

} // namespace

TfrmMachineChooser::TfrmMachineChooser(std::vector<platform::FoundPrefix> found, fs::path demoDir,
                                       std::optional<fs::path> current, QWidget* parent)
    : QDialog(parent), current_(std::move(current)) {
    setObjectName("frmMachineChooser");
    setWindowTitle("Choose a machine");
    resize(680, 380);
    auto* layout = new QVBoxLayout(this);
    auto* intro = new QLabel(
        found.empty()
            ? QString("No Wine prefixes were found in your home folder. Open the demo machine, "
                      "or a prefix in another folder.")
            : QString("Lumivex found these Wine prefixes. Choose the registry to work on."),
        this);
    intro->setWordWrap(true);
    layout->addWidget(intro);

    lstMachines_ = new QTreeWidget(this);
    lstMachines_->setObjectName("lstMachines");
    lstMachines_->setHeaderLabels({"Name", "Manager", "Arch", "Hives", "Status"});
    lstMachines_->setRootIsDecorated(false);
    lstMachines_->setUniformRowHeights(true);
    lstMachines_->setIconSize(QSize(16, 16));
    layout->addWidget(lstMachines_, 1);

    addRow(DemoMachineIcon(), platform::kDemoMachineName, "Lumivex", "", "",
           "a sample Windows registry with planted faults", demoDir);
    for (const platform::FoundPrefix& p : found)
        addRow(ManagerIcon(p.manager), qs(p.name),
               qs(std::string(platform::prefixManagerName(p.manager))), qs(p.arch),
               sizeText(p.hiveBytes),
               p.wineRunning ? QString("in use by Wine: opens read-only") : QString(), p.path);
    for (int column = 0; column < 4; ++column)
        lstMachines_->resizeColumnToContents(column);
    lstMachines_->setColumnWidth(0, std::min(lstMachines_->columnWidth(0) + 12, 260));

    lblProblem_ = new QLabel(this);
    lblProblem_->setObjectName("lblProblem");
    lblProblem_->setWordWrap(true);
    lblProblem_->setStyleSheet("color: #b00020;");
    lblProblem_->hide();
    layout->addWidget(lblProblem_);

    auto* buttons = new QDialogButtonBox(this);
    btnOpenFolder_ = buttons->addButton("Open folder...", QDialogButtonBox::ActionRole);
    btnOpenFolder_->setObjectName("btnOpenFolder");
    btnOpen_ = buttons->addButton("Open", QDialogButtonBox::AcceptRole);
    btnOpen_->setObjectName("btnOpen");
    btnOpen_->setDefault(true);
    buttons->addButton(QDialogButtonBox::Cancel);
    layout->addWidget(buttons);

    connect(btnOpen_, &QPushButton::clicked, this, [this] {
        if (QTreeWidgetItem* item = lstMachines_->currentItem())
            OpenRow(lstMachines_->indexOfTopLevelItem(item));
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(lstMachines_, &QTreeWidget::itemActivated, this,
            [this](QTreeWidgetItem* item) { OpenRow(lstMachines_->indexOfTopLevelItem(item)); });
    connect(lstMachines_, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* item) { btnOpen_->setEnabled(item != nullptr); });
    AskFolder = [this]() -> std::optional<fs::path> {
        const QString dir = QFileDialog::getExistingDirectory(this, "Open a Wine prefix");
        if (dir.isEmpty())
            return std::nullopt;
        return fs::path(dir.toStdString());
    };
    connect(btnOpenFolder_, &QPushButton::clicked, this, [this] {
        if (const auto dir = AskFolder ? AskFolder() : std::nullopt)
            OpenFolder(*dir);
    });

    // The machine open now, else the first prefix, else the demo machine.
    int selected = found.empty() ? 0 : 1;
    for (int row = 0; row < static_cast<int>(folders_.size()); ++row)
        if (current_ && platform::sameFolder(folders_[row], *current_))
            selected = row;
    lstMachines_->setCurrentItem(lstMachines_->topLevelItem(selected));
}

void TfrmMachineChooser::addRow(const QIcon& icon, const QString& name, const QString& manager,
                                const QString& arch, const QString& size, const QString& status,
                                const fs::path& dir) {
    QString shownStatus = status;
    if (current_ && platform::sameFolder(dir, *current_))
        shownStatus = shownStatus.isEmpty() ? QString("open now") : "open now; " + shownStatus;
    auto* item = new QTreeWidgetItem(lstMachines_, {name, manager, arch, size, shownStatus});
    item->setIcon(0, icon);
    item->setToolTip(0, qs(dir.string()));
    if (status.startsWith("in use"))
        item->setForeground(kColumnStatus, QColor(176, 0, 32));
    folders_.push_back(dir);
}

fs::path TfrmMachineChooser::RowFolder(int row) const {
    return row >= 0 && row < static_cast<int>(folders_.size()) ? folders_[row] : fs::path();
}

void TfrmMachineChooser::OpenRow(int row) {
    if (row < 0 || row >= static_cast<int>(folders_.size()))
        return;
    chosen_ = folders_[row];
    accept();
}

bool TfrmMachineChooser::OpenFolder(const fs::path& dir) {
    if (const auto why = platform::whyNotAPrefix(dir)) {
        lblProblem_->setText(QString("%1 cannot be opened: it is not a Wine prefix (%2).")
                                 .arg(qs(dir.string()), qs(*why)));
        lblProblem_->show();
        return false;
    }
    chosen_ = dir;
    accept();
    return true;
}

std::optional<fs::path> ChooseMachine(QWidget* parent, const std::optional<fs::path>& current) {
    TfrmMachineChooser chooser(
        platform::discoverPrefixes(platform::DiscoveryPlaces::fromEnvironment()),
        platform::demo::defaultDemoFolder(), current, parent);
    if (chooser.exec() != QDialog::Accepted)
        return std::nullopt;
    return chooser.Chosen();
}

std::optional<fs::path> UnlessDemo(const fs::path& dir) {
    const fs::path demo = platform::demo::defaultDemoFolder();
    if (dir == demo || platform::sameFolder(dir, demo))
        return std::nullopt;
    return dir;
}

void RememberMachine(const std::optional<fs::path>& dir) {
    std::string error;
    if (!platform::writeMachineChoice(dir ? *dir : platform::demo::defaultDemoFolder(), error))
        std::cerr << "lumivex: " << error << '\n';
}

std::optional<fs::path> MachineAtStart(bool unattended) {
    if (const auto remembered = platform::readMachineChoice()) {
        if (!UnlessDemo(*remembered))
            return std::nullopt;
        if (platform::Machine::isMachine(*remembered))
            return remembered;
        std::cerr << "lumivex: the machine chosen last, " << remembered->string()
                  << ", is no longer there\n";
    }
    if (unattended)
        return std::nullopt;
    auto found = platform::discoverPrefixes(platform::DiscoveryPlaces::fromEnvironment());
    if (found.empty())
        return std::nullopt;
    TfrmMachineChooser chooser(std::move(found), platform::demo::defaultDemoFolder(), std::nullopt);
    chooser.exec();
    // Cancel is a choice too: the demo machine; the chooser stays reachable from the window.
    const auto chosen = chooser.Chosen() ? UnlessDemo(*chooser.Chosen()) : std::nullopt;
    RememberMachine(chosen);
    return chosen;
}

MachineCaption CaptionOfMachine(const fs::path& dir) {
    const auto found = platform::discoverPrefixes(platform::DiscoveryPlaces::fromEnvironment());
    return {qs(platform::machineDisplayName(dir, platform::demo::defaultDemoFolder(), found)),
            platform::wineServerRunning(dir)};
}

} // namespace lx::ui
