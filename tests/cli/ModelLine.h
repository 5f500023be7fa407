// The device model on a pseudo-terminal of its own, for kovractl to open by the slave's path.
#pragma once

#include "tools/qk6120-sim/DeviceModel.h"

#include <stdexcept>
#include <string>

class ModelLine {
public:
    ModelLine()
    {
        std::string error;
        // At a real line's speed: the write command judges each reply by when it can have come.
        model.SetPacing(true);
        if (!model.OpenPty(&error) || !model.Start())
            throw std::runtime_error("device model: " + error);
    }
    ~ModelLine() { model.Stop(); }
    ModelLine(const ModelLine&) = delete;
    ModelLine& operator=(const ModelLine&) = delete;

    std::string Path() const { return model.SlavePath(); }

    qk6120::DeviceModel model;
};
