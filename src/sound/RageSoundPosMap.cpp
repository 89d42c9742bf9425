/*
 * Remembers recent playback as blocks that pair a run of output frames with the source frames
 * heard then; Insert adds or extends blocks and trims old ones, and Search looks frames up.
 */
#include "core/global.h"
#include "sound/RageSoundPosMap.h"

void SoundPositionMap::Insert( int64_t iOutputFrame, int iSourceFrame, int iFrames )
{
	if( !m_Queue.empty() )
	{
		// Continuous playing extends the newest block.
		PositionBlock &last = m_Queue.back();
		// Output 1000, source 0, 512 frames, followed by output 1512, source 512, becomes one
		// block; a jump in either position starts a new one.
		if( last.m_iOutputFrame + last.m_iFrames == iOutputFrame &&
		    last.m_iSourceFrame + last.m_iFrames == iSourceFrame )
		{
			last.m_iFrames += iFrames;
			return;
		}
	}

	m_Queue.push_back( PositionBlock { iOutputFrame, iSourceFrame, iFrames } );
	Cleanup();
}

void SoundPositionMap::Cleanup()
{
	int64_t iTotal = 0;
	for( const PositionBlock &b : m_Queue )
		iTotal += b.m_iFrames;

	// Blocks of 60000, 60000 and 50000 lose the first, since 110000 remain without it; the second
	// stays.
	while( m_Queue.size() > 1 && iTotal - m_Queue.front().m_iFrames > MAX_FRAMES )
	{
		iTotal -= m_Queue.front().m_iFrames;
		m_Queue.pop_front();
	}
}

// *bApproximate is never cleared here, so the caller sets it to false first. With one block of 500
// frames at output 1000, source 0, frame 1600 gives 500, the end being the nearer edge.
int64_t SoundPositionMap::Search( int64_t iOutputFrame, bool *bApproximate ) const
{
	if( m_Queue.empty() )
	{
		*bApproximate = true;
		return 0;
	}

	int64_t iBestDist = INT32_MAX;
	int64_t iClosest = 0;
	for( const PositionBlock &b : m_Queue )
	{
		if( b.m_iOutputFrame <= iOutputFrame && iOutputFrame < b.m_iOutputFrame + b.m_iFrames )
			return b.m_iSourceFrame + (iOutputFrame - b.m_iOutputFrame);

		const int64_t iDistStart = std::llabs( b.m_iOutputFrame - iOutputFrame );
		if( iDistStart < iBestDist )
		{
			iBestDist = iDistStart;
			iClosest = b.m_iSourceFrame;
		}

		const int64_t iDistEnd = std::llabs( b.m_iOutputFrame + b.m_iFrames - iOutputFrame );
		if( iDistEnd < iBestDist )
		{
			iBestDist = iDistEnd;
			iClosest = b.m_iSourceFrame + b.m_iFrames;
		}
	}

	// The driver is ahead of, behind or between everything recorded.
	*bApproximate = true;
	return iClosest;
}
