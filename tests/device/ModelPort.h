// The device model on a pseudo-terminal, and the program's end of it opened through the serial
// layer with the device's time-outs and line settings.
#pragma once

#include "device/PortSettings.h"
#include "tools/qk6120-sim/DeviceModel.h"

#include <gtest/gtest.h>

#include <chrono>

class ModelPort {
public:
    ModelPort()
    {
        std::string error;
        // At a real line's speed: the write command judges each reply by when it can have come.
        model.SetPacing(true);
        if (!model.OpenPty(&error) || !model.Start())
            throw std::runtime_error("device model: " + error);
        port = CreateFileA(model.SlavePath().c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                           FILE_FLAG_NO_BUFFERING | FILE_ATTRIBUTE_NORMAL, nullptr);
        if (port == INVALID_HANDLE_VALUE)
            throw std::runtime_error("cannot open " + model.SlavePath());
        SetCommTimeouts(port, &kDeviceTimeouts);
        DCB dcb;
        GetCommState(port, &dcb);
        ApplyDeviceLineSettings(dcb);
        SetCommState(port, &dcb);
    }
    ~ModelPort()
    {
        if (port != INVALID_HANDLE_VALUE)
            CloseHandle(port);
        model.Stop();
    }
    ModelPort(const ModelPort&) = delete;
    ModelPort& operator=(const ModelPort&) = delete;

    qk6120::DeviceModel model;
    HANDLE port = INVALID_HANDLE_VALUE;
};

// Milliseconds that fn takes.
template <class Fn>
long long ElapsedMs(Fn&& fn)
{
    const auto start = std::chrono::steady_clock::now();
    fn();
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
}
