// The animation file format: a version and a count, then per animation its counts, an optional
// loop record, one (translation, rotation) track index pair per joint, the base pose, one yaw per
// frame, the translation and rotation tracks and the frame actions. Little-endian, no padding.
//
// Files come from packages anyone can make, so the reader checks every count against the bytes
// still unread before it sizes anything, every track index a joint uses against the tracks the
// file holds, and that each joint has its pair; a damaged file loads nothing.
#include "framework/binFile/binFile.h"
#include "framework/heap.h"
#include "framework/log.h"
#include "game/anim/anim.h"
#include "game/anim/animManager.h"

namespace {

constexpr uint32_t fileVersion = 1;
// The loop record's own 4 bytes are not included, because not every animation has one.
constexpr uint64_t headerBytes = 8 * 4; // seven counts and the loop flag
constexpr uint64_t pairBytes = 2 * 2;
constexpr uint64_t vectorBytes = 3 * 4;
constexpr uint64_t quatBytes = 4 * 4;
constexpr uint64_t actionBytes = 6 * 4;
// The tracks expand to one pose per joint and frame, which the bytes of the file do not bound
// (still joints store nothing per frame): a file may expand to at most this many poses.
constexpr uint64_t maxPosesPerFile = static_cast<uint64_t>(1) << 22;

// A reader serves a single file: size is taken once, and poses adds up over all its animations. A
// failed check returns at once and leaves the block half filled, which ReadBlock then clears.
class animReader_t {
  public:
    animReader_t(zanBinFile &file, const char *name) : file(file), name(name), size(file.Length()) {}

    // The block must come in without animations: the record just pushed is fetched as anims[i],
    // counting from 0.
    bool Read(animBlock_s &block) {
        if (!Has(8)) {
            return Fail("no header");
        }
        file.Read32(); // the version: every file so far is 1
        const uint32_t count = static_cast<uint32_t>(file.Read32());
        // An animation takes at least its 32-byte header, so 100 unread bytes allow 3 animations
        // at most. This bounds both allocations below.
        if (count > Remaining() / headerBytes) {
            return Fail("more animations than the file holds");
        }
        block.anims.Reallocate(count);
        block.animIDs.Reallocate(count);
        for (uint32_t i = 0; i < count; i++) {
            block.anims.Push(anim_s());
            anim_s &anim = block.anims[i];
            if (!ReadAnim(anim)) {
                return false;
            }
            block.animIDs.Push(anim.animID);
        }
        return true;
    }

  private:
    uint64_t Remaining() const {
        const uint64_t at = file.GetPosition();
        return at < size ? size - at : 0;
    }
    bool Has(uint64_t bytes) const { return bytes <= Remaining(); }
    // count records of recordBytes each, without overflow for any 32-bit count.
    bool HasRecords(uint64_t count, uint64_t recordBytes) const {
        // Dividing avoids a product that could wrap: a count near 2^32 times records of frames *
        // 12 bytes, with frames near 2^32 too, passes 64 bits.
        return recordBytes == 0 || count <= Remaining() / recordBytes;
    }

    bool Fail(const char *what) {
        zan::cLog->Warning("zanAnimManager::LoadBinaryAnim: %s is damaged (%s)\n", name, what);
        return false;
    }

    bool ReadAnim(anim_s &anim) {
        if (!Has(headerBytes)) {
            return Fail("truncated animation header");
        }
        // The order of these fields is the format and must match SaveBinaryAnim; the pair count
        // stands before the joint count.
        anim.animID = file.Read32();
        anim.numFrames = static_cast<uint32_t>(file.Read32());
        anim.numTrackPairs = static_cast<uint32_t>(file.Read32());
        anim.numJoints = static_cast<uint32_t>(file.Read32());
        anim.numTranslations = static_cast<uint32_t>(file.Read32());
        anim.numRotations = static_cast<uint32_t>(file.Read32());
        anim.numActions = static_cast<uint32_t>(file.Read32());
        // Any flag but 1 means that no loop record follows, and restartFrame stays 0.
        if (file.Read32() == 1) {
            if (!Has(4)) {
                return Fail("truncated loop record");
            }
            anim.loopExtra = file.Read16();
            anim.restartFrame = file.Read16();
        }
        const uint64_t frames = anim.numFrames;
        // The loops below index the pairs by joint. Surplus pairs are allowed: they are read to
        // reach the base pose behind them, but neither range-checked nor used.
        if (anim.numTrackPairs < anim.numJoints) {
            return Fail("fewer track pairs than joints");
        }
        if (!HasRecords(anim.numTrackPairs, pairBytes)) {
            return Fail("more track pairs than the file holds");
        }
        zanArray<int16_t> translationIndex;
        zanArray<int16_t> rotationIndex;
        translationIndex.Reallocate(anim.numTrackPairs);
        rotationIndex.Reallocate(anim.numTrackPairs);
        for (uint32_t j = 0; j < anim.numTrackPairs; j++) {
            translationIndex.Push(file.Read16());
            rotationIndex.Push(file.Read16());
        }
        for (uint32_t j = 0; j < anim.numJoints; j++) {
            // An index of -1 marks a joint without a track. The signed 64-bit cast matters:
            // against an unsigned 32-bit count, -1 would turn into 4294967295 and still joints
            // would be refused.
            if (translationIndex[j] < -1 ||
                translationIndex[j] >= static_cast<int64_t>(anim.numTranslations) || rotationIndex[j] < -1 ||
                rotationIndex[j] >= static_cast<int64_t>(anim.numRotations)) {
                return Fail("a track index out of range");
            }
        }
        if (!HasRecords(anim.numJoints, vectorBytes + quatBytes)) {
            return Fail("more joints than the file holds");
        }
        if (!HasRecords(frames, 4)) {
            return Fail("more frames than the file holds");
        }
        // The total covers the whole file, so many middling animations are stopped like one huge
        // one: 50 joints over 1000 frames add 50000 poses, and the 84th such animation passes the
        // limit of 4194304.
        poses += static_cast<uint64_t>(anim.numJoints) * frames;
        if (poses > maxPosesPerFile) {
            return Fail("too many joint poses");
        }
        anim.initial.Reallocate(anim.numJoints);
        for (uint32_t j = 0; j < anim.numJoints; j++) {
            joint_s pose;
            pose.translation = file.ReadVector3();
            pose.rotation = file.ReadQuaternion();
            anim.initial.Push(pose);
        }
        anim.frameYaw.Reallocate(anim.numFrames);
        for (uint32_t f = 0; f < anim.numFrames; f++) {
            anim.frameYaw.Push(file.ReadFloat());
        }
        // The first two tests bound each product by the bytes left, so the sum in the third cannot
        // wrap. The third is needed because each kind of track may fit alone but not with the
        // other.
        if (frames > 0 &&
            (!HasRecords(anim.numTranslations, frames * vectorBytes) ||
             !HasRecords(anim.numRotations, frames * quatBytes) ||
             !Has(anim.numTranslations * frames * vectorBytes + anim.numRotations * frames * quatBytes))) {
            return Fail("more track data than the file holds");
        }
        // The tracks stay in the file's bytes: joint j's frame f is read at its offset.
        const uint64_t translationsAt = file.GetPosition();
        // Tracks lie one after another with one entry per frame. With 2 translation tracks of 10
        // frames, the rotations start 2 * 10 * 12 = 240 bytes later, and frame 3 of translation
        // track 1 is at (1 * 10 + 3) * 12 = 156.
        const uint64_t rotationsAt = translationsAt + anim.numTranslations * frames * vectorBytes;
        const uint64_t actionsAt = rotationsAt + anim.numRotations * frames * quatBytes;
        anim.frameSet.Reallocate(anim.numJoints);
        for (uint32_t j = 0; j < anim.numJoints; j++) {
            anim.frameSet.Push(zanArray<joint_s>());
            zanArray<joint_s> &poseOfFrame = anim.frameSet[j];
            poseOfFrame.Reallocate(anim.numFrames);
            for (uint32_t f = 0; f < anim.numFrames; f++) {
                // Starting from the base pose gives a joint that lacks one or both tracks its
                // missing part in every frame.
                joint_s pose = anim.initial[j];
                if (translationIndex[j] != -1) {
                    file.SetPosition(
                        static_cast<long>(translationsAt + (translationIndex[j] * frames + f) * vectorBytes));
                    pose.translation = file.ReadVector3();
                }
                if (rotationIndex[j] != -1) {
                    file.SetPosition(
                        static_cast<long>(rotationsAt + (rotationIndex[j] * frames + f) * quatBytes));
                    pose.rotation = file.ReadQuaternion();
                }
                poseOfFrame.Push(pose);
            }
        }
        // The loop leaves the position where its last read ended, or at the first track if no
        // joint has one, so the actions must be sought explicitly.
        file.SetPosition(static_cast<long>(actionsAt));
        if (!HasRecords(anim.numActions, actionBytes)) {
            return Fail("more frame actions than the file holds");
        }
        anim.actions.Reallocate(anim.numActions);
        for (uint32_t a = 0; a < anim.numActions; a++) {
            frameAction_t action;
            // The file stores type before frame, the reverse of the order in frameAction_t.
            action.type = file.Read32();
            action.frame = file.Read32();
            for (float &arg : action.args) {
                arg = file.ReadFloat();
            }
            anim.actions.Push(action);
        }
        // Playback wraps to the restart frame and indexes the yaws with it.
        if (anim.restartFrame < 0 || anim.numFrames == 0) {
            anim.restartFrame = 0;
        } else if (static_cast<uint32_t>(anim.restartFrame) >= anim.numFrames) {
            // A restart at 40 in a 30-frame animation becomes 29. Zero frames are handled before
            // this, since numFrames - 1 would wrap.
            anim.restartFrame = static_cast<int32_t>(anim.numFrames - 1);
        }
        return true;
    }

    zanBinFile &file;
    const char *name;
    uint64_t size;
    uint64_t poses = 0;
};

// Makes loading all or nothing: when a late animation is damaged, the good ones before it are
// dropped too. The block must not be null.
bool ReadBlock(animBlock_s *block, zanBinFile &file, const char *name) {
    animReader_t reader(file, name);
    if (!reader.Read(*block)) {
        block->anims.Empty();
        block->animIDs.Empty();
        block->loaded = false;
        return false;
    }
    block->loaded = true;
    return true;
}

void WriteJoint(zanBinFile &file, const joint_s &pose, bool translation) {
    if (translation) {
        file.WriteVector3(pose.translation);
    } else {
        file.WriteQuaternion(pose.rotation);
    }
}

// Exact comparison: a NaN counts as a change.
bool Moves(const zanArray<joint_s> &frames, unsigned count, bool translation) {
    // Starting at 1 means that with 0 or 1 frames nothing is indexed and the joint counts as
    // still. A quaternion and its negative compare as different, which costs a track but changes
    // no pose.
    for (unsigned f = 1; f < count; f++) {
        const joint_s &a = frames[0];
        const joint_s &b = frames[f];
        const bool same = translation
                              ? (a.translation.x == b.translation.x && a.translation.y == b.translation.y &&
                                 a.translation.z == b.translation.z)
                              : (a.rotation.x == b.rotation.x && a.rotation.y == b.rotation.y &&
                                 a.rotation.z == b.rotation.z && a.rotation.w == b.rotation.w);
        if (!same) {
            return true;
        }
    }
    return false;
}

// Numbers the tracks of one kind in joint order; joint 0 gets one even when it keeps still. If
// just joint 2 of four moves, the indices are 0, -1, 1, -1 and two tracks are listed. The list
// points into the animation's frameSet, which must not change while the list is in use.
void ChooseTracks(anim_s *anim, zanArray<int16_t> &indices, zanArray<zanArray<joint_s> *> &tracks,
                  bool translation) {
    indices.Empty();
    tracks.Empty();
    const unsigned joints = std::min(anim->numJoints, anim->frameSet.Length());
    indices.Reallocate(anim->numJoints);
    int16_t next = 0;
    for (unsigned j = 0; j < anim->numJoints; j++) {
        const unsigned frames = j < joints ? std::min(anim->numFrames, anim->frameSet[j].Length()) : 0;
        if (j == 0 || (frames > 0 && Moves(anim->frameSet[j], frames, translation))) {
            indices.Push(next++);
            tracks.Push(j < joints ? &anim->frameSet[j] : nullptr);
        } else {
            indices.Push(-1);
        }
    }
}

} // namespace

bool zanAnimManager::ParseBinaryAnim(animBlock_s *block, const unsigned char *data, size_t size,
                                     const char *name) {
    zanBinFile file;
    // The stream only reads the bytes; it neither keeps nor frees them.
    file.OpenBuffer(const_cast<unsigned char *>(data), size, false);
    return ReadBlock(block, file, name);
}

bool zanAnimManager::LoadBinaryAnim(animBlock_s *block, const char *path, bool external) {
    zanBinFile file;
    // A file that does not open leaves the block as it was; a damaged one empties it.
    if (!(external ? file.OpenGeneric(path) : file.Open(path, zan::hb_static))) {
        return false;
    }
    return ReadBlock(block, file, path);
}

void zanAnimManager::GenerateIndicesAndCount(anim_s *anim, zanArray<int16_t> &translationIndices,
                                             zanArray<int16_t> &rotationIndices,
                                             zanArray<zanArray<joint_s> *> &translationTracks,
                                             zanArray<zanArray<joint_s> *> &rotationTracks) {
    ChooseTracks(anim, translationIndices, translationTracks, true);
    ChooseTracks(anim, rotationIndices, rotationTracks, false);
}

// Mirrors ReadAnim field by field, so a change to one needs the same change in the other. The
// track counts come from the lists chosen here, not from the animation's numTranslations and
// numRotations.
bool zanAnimManager::SaveBinaryAnim(animBlock_s *block, const char *path) {
    if (block == nullptr) {
        return false;
    }
    zanBinFile file;
    if (!file.CreateBuffer(4096)) {
        return false;
    }
    file.Write32(static_cast<int>(fileVersion));
    file.Write32(static_cast<int>(block->anims.Length()));
    for (unsigned i = 0; i < block->anims.Length(); i++) {
        anim_s &anim = block->anims[i];
        zanArray<int16_t> translationIndex;
        zanArray<int16_t> rotationIndex;
        zanArray<zanArray<joint_s> *> translations;
        zanArray<zanArray<joint_s> *> rotations;
        GenerateIndicesAndCount(&anim, translationIndex, rotationIndex, translations, rotations);
        file.Write32(anim.animID);
        file.Write32(static_cast<int>(anim.numFrames));
        // The joint count goes out twice, first as the pair count, because exactly one pair per
        // joint is written.
        file.Write32(static_cast<int>(anim.numJoints));
        file.Write32(static_cast<int>(anim.numJoints));
        file.Write32(static_cast<int>(translations.Length()));
        file.Write32(static_cast<int>(rotations.Length()));
        file.Write32(static_cast<int>(anim.actions.Length()));
        // A restart at 0 is the reader's default, so it gets no loop record, and loopExtra is left
        // out with it.
        if (anim.restartFrame != 0) {
            file.Write32(1);
            file.Write16(static_cast<short>(anim.loopExtra));
            file.Write16(static_cast<short>(anim.restartFrame));
        } else {
            file.Write32(0);
        }
        for (unsigned j = 0; j < anim.numJoints; j++) {
            file.Write16(translationIndex[j]);
            file.Write16(rotationIndex[j]);
        }
        // The base pose is frame 0; an animation without frames keeps its initial pose.
        for (unsigned j = 0; j < anim.numJoints; j++) {
            joint_s pose;
            if (anim.numFrames > 0 && j < anim.frameSet.Length() && anim.frameSet[j].Length() > 0) {
                // A joint counts as still by comparison with its frame 0, and on reading it takes
                // the base pose in all frames, so the two must be the same pose.
                pose = anim.frameSet[j][0];
            } else if (j < anim.initial.Length()) {
                pose = anim.initial[j];
            }
            file.WriteVector3(pose.translation);
            file.WriteQuaternion(pose.rotation);
        }
        for (unsigned f = 0; f < anim.numFrames; f++) {
            file.WriteFloat(f < anim.frameYaw.Length() ? anim.frameYaw[f] : 0.0f);
        }
        for (int pass = 0; pass < 2; pass++) {
            // All translation tracks come before the first rotation track; the reader computes the
            // rotations' offset from that.
            const zanArray<zanArray<joint_s> *> &tracks = pass == 0 ? translations : rotations;
            for (unsigned t = 0; t < tracks.Length(); t++) {
                for (unsigned f = 0; f < anim.numFrames; f++) {
                    joint_s pose;
                    // A short or absent track is padded with default poses to numFrames entries,
                    // because the reader finds a track by multiplying that length.
                    if (tracks[t] != nullptr && f < tracks[t]->Length()) {
                        pose = (*tracks[t])[f];
                    }
                    WriteJoint(file, pose, pass == 0);
                }
            }
        }
        for (unsigned a = 0; a < anim.actions.Length(); a++) {
            const frameAction_t &action = anim.actions[a];
            file.Write32(action.type);
            file.Write32(action.frame);
            for (float arg : action.args) {
                file.WriteFloat(arg);
            }
        }
    }
    return file.WriteToFile(path, false);
}
