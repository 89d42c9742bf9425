#ifndef RAGE_SOUND_POS_MAP_H
#define RAGE_SOUND_POS_MAP_H

// Maps the driver's output frames back to the decode positions of a sound:
// buffering, rate changes, seeks and loops make the relation irregular, so
// the driver reports which frames it carried and queries look them up.

#include <cstdint>
#include <deque>

struct PositionBlock
{
	int64_t m_iOutputFrame;
	int64_t m_iSourceFrame;
	int64_t m_iFrames;
};

class SoundPositionMap
{
public:
	// That many frames, from that decode position on, go out from that output frame on.
	void Insert( int64_t iOutputFrame, int iSourceFrame, int iFrames );
	// The decode position heard at the output frame; *bApproximate is set
	// when no block holds the frame (the nearest block edge is answered).
	int64_t Search( int64_t iOutputFrame, bool *bApproximate ) const;
	bool IsEmpty() const { return m_Queue.empty(); }
	void Clear() { m_Queue.clear(); }

	// Frames kept besides the oldest block (about 2.3 s at 44100 Hz).
	static const int64_t MAX_FRAMES = 100000;

private:
	void Cleanup();
	std::deque<PositionBlock> m_Queue;
};

#endif
