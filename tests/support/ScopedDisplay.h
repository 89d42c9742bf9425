#ifndef SCOPED_DISPLAY_H
#define SCOPED_DISPLAY_H

// A renderer of the test's own as DISPLAY for as long as it lives (a
// recording renderer unless told otherwise); the display before is put back
// after.

#include "display/RageDisplay.h"
#include "display/RageDisplay_Recording.h"
#include <memory>

template<class T = RageDisplay_Recording>
class ScopedDisplay
{
public:
	explicit ScopedDisplay( const VideoModeParams &p = VideoModeParams() ):
		m_pOld( DISPLAY ), m_pDisplay( new T( p ) )
	{
		DISPLAY = m_pDisplay.get();
	}
	~ScopedDisplay()
	{
		DISPLAY = m_pOld;
	}
	ScopedDisplay( const ScopedDisplay & ) = delete;
	ScopedDisplay &operator=( const ScopedDisplay & ) = delete;

	T *operator->() const { return m_pDisplay.get(); }
	T &operator*() const { return *m_pDisplay; }
	T *Get() const { return m_pDisplay.get(); }

private:
	RageDisplay *m_pOld;
	std::unique_ptr<T> m_pDisplay;
};
typedef ScopedDisplay<RageDisplay_Recording> ScopedRecordingDisplay;

#endif
