/*
 * Builds the sentences that tell the user what an export lost, each from its arguments alone.
 * UnreadableNotice chooses its ending by whether the unreadable frames have files, have none, or
 * are split between the two.
 */
#include "LossNotices.h"

namespace {

std::string Repeated(int files) { return files == 1 ? "該檔重複前一影格" : "各檔重複前一影格"; }

}  // namespace

std::string UnreadableNotice(const UnreadableFrames& frames)
{
    const std::string said =
        "其中 " + std::to_string(frames.Count()) + " 個影格無法讀取（第 " + RunList(frames, "、") + " 格）";
    // With 5 unreadable frames, 2 of them without a file, repeated is 3 and the last return names
    // both parts.
    const int withoutFile = frames.WithoutFile();
    const int repeated = frames.Count() - withoutFile;
    const std::string noFile = "未存檔（之前沒有可讀的影格）";
    if (withoutFile == 0) return said + "，" + Repeated(repeated) + "。";
    if (repeated == 0) return said + "，" + noFile + "。";
    return said + "：前 " + std::to_string(withoutFile) + " 格" + noFile + "，其餘 " + std::to_string(repeated) +
           (repeated == 1 ? " 格的檔案重複前一影格。" : " 格各檔重複前一影格。");
}

std::string LostPicturesNotice(int lost)
{
    return "有 " + std::to_string(lost) + " 張畫面無法解碼，不佔影格編號；各檔依序為可解碼的影格。";
}

std::string CutOffNotice(std::int64_t framesListed, std::int64_t framesInFile)
{
    return "檔案在標頭所列 " + std::to_string(framesListed) + " 個影格的第 " + std::to_string(framesInFile) +
           " 格後中斷。";
}
