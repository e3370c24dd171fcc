// SPDX-License-Identifier: GPL-3.0-or-later
// A view of the acquisition that keeps everything it is shown, for the tests to read back.
#pragma once

#include <string>
#include <vector>

#include "link/acquisition_controller.h"

namespace k470::test {

struct RecordingView : AcquisitionView {
    std::vector<std::string> messages, titles;
    std::vector<int> progress;
    AcquisitionCommands commands;
    bool progressVisible = false, timer = false, answer = true, checked = false;
    int newData = 0, pagesOpen = 0;
    DeviceType pagesType = 0;

    void ShowMessage(const std::string& t) override { messages.push_back(t); }
    // Kept, and shown as the window shows it: its fixed text.
    void ShowLinkFailure(const LinkFailure& f, const std::string& t) override {
        failures.push_back(f);
        AcquisitionView::ShowLinkFailure(f, t);
    }
    std::vector<LinkFailure> failures;
    bool AskYesNo(const std::string& t) override {
        messages.push_back(t);
        return answer;
    }
    void ShowProgress(bool v) override { progressVisible = v; }
    void SetProgress(int p) override { progress.push_back(p); }
    void SetTitle(const std::string& t) override { titles.push_back(t); }
    void SetCommands(const AcquisitionCommands& c) override { commands = c; }
    void SetStartStopChecked(bool c) override { checked = c; }
    void OpenPages(DeviceType t) override {
        ++pagesOpen;
        pagesType = t;
    }
    void AcquisitionEnded() override { --pagesOpen; }
    void NewData() override { ++newData; }
    void SetTimerRunning(bool r) override { timer = r; }
};

}  // namespace k470::test
