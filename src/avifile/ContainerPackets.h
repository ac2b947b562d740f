#pragma once
// What every packet source over a container gives the decoder the same way: the stream's codec
// parameters, its time base and its packets, from the container it holds. Kind: the container's
// own type, whose particulars the source places frames by.
#include "Container.h"
#include "PacketSource.h"

#include <memory>

namespace avifile {

template <typename Kind> class ContainerPackets : public PacketSource {
public:
    const Kind& Demuxer() const { return *container_; }

    const AVCodecParameters& Parameters() const override { return container_->Parameters(); }
    AVRational TimeBase() const override { return container_->TimeBase(); }
    Expected<void> Read(AVPacket& packet) override { return container_->Read(packet); }

protected:
    explicit ContainerPackets(std::unique_ptr<Kind> container) : container_(std::move(container)) { }
    Kind& Held() const { return *container_; }

private:
    std::unique_ptr<Kind> container_;
};

}  // namespace avifile
