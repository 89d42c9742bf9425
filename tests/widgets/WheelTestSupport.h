#ifndef WHEEL_TEST_SUPPORT_H
#define WHEEL_TEST_SUPPORT_H

// The wheels over the widgets' fixture theme: the read-outs' groups plus
// the wheel groups of tests/data/widgets/wheels.ini ("TestWheel" for the
// generic wheel, "RoomWheel" on top of it), their graphics, fonts and
// sounds; the recording sound driver, a screen manager for its start sound,
// and the program clock under the test's control.

#include "core/global.h"
#include "ReadoutTestSupport.h"
#include "RecordingSoundDriver.h"
#include "../sound/SoundTestUtil.h"
#include "engine/ScreenManager.h"
#include "widgets/RoomWheel.h"
#include "widgets/WheelBase.h"
#include <fstream>
#include <sstream>

struct WheelFixture: ReadoutFixture
{
	ScopedRecordingSound m_Sound;
	std::unique_ptr<ScreenManager> m_pScreenMan;
	static float &Clock()
	{
		static float f = 0;
		return f;
	}
	static float ReadClock() { return Clock(); }

	WheelFixture()
	{
		Clock() = 0;
		Actor::SetProgramTimeFn( &ReadClock );
		WriteWheelTheme();
		m_pScreenMan.reset( new ScreenManager );
		PREFSMAN->m_iMusicWheelSwitchSpeed.Set( 10 );
	}
	~WheelFixture() override
	{
		m_pScreenMan.reset();
		Actor::SetProgramTimeFn( nullptr );
	}

	// Rewrites a metric of the fixture (group, name, value) and reloads.
	void SetMetrics( const std::string &sExtra )
	{
		m_sExtra += sExtra;
		Reload();
	}

	void WriteWheelTheme()
	{
		for( const char *f: { "WheelItemBase text", "RoomWheelItem text", "RoomWheel text" } )
		{
			Write( ssprintf( "Themes/readouts/Fonts/%s.ini", f ), "[common]\nDefaultWidth=8\n[main]\nLine 0= !\"#$%&'()*+,-./\nLine 1=0123456789:;<=>?\nLine 2=@ABCDEFGHIJKLMNO\nLine 3=PQRSTUVWXYZ[\\]^_\nLine 4=`abcdefghijklmno\nLine 5=pqrstuvwxyz{|}~\n" );
			WriteImage( ssprintf( "Themes/readouts/Fonts/%s 16x6.png", f ), 128, 96 );
		}
		// Caps and middle 16 high; the thumb 8 x 8.
		WriteImage( "Themes/readouts/Graphics/ScrollBar parts 1x3.png", 16, 48 );
		WriteImage( "Themes/readouts/Graphics/ScrollBar thumb.png", 8, 8 );
		WriteImage( "Themes/readouts/Graphics/WheelNotifyIcon icons 4x2.png", 64, 32 );
		for( const char *g: { "TestWheel highlight", "RoomWheel highlight", "WheelItemBase bar", "RoomWheelItem bar" } )
			WriteImage( ssprintf( "Themes/readouts/Graphics/%s.png", g ), 64, 16 );
		for( const char *s: { "TestWheel change", "TestWheel locked", "RoomWheel change", "RoomWheel locked", "Common start", "Common coin",
			"Common invalid", "Common screenshot" } )
			Write( ssprintf( "Themes/readouts/Sounds/%s.wav", s ), SoundTest::MakeWav16( 44100, 1, std::vector<int16_t>( 441, 1000 ) ) );
		std::ifstream readouts( m_Root.HostPath( "Themes/readouts/metrics.ini" ) );
		std::stringstream ss;
		ss << readouts.rdbuf();
		m_sReadouts = ss.str();
		Reload();
	}

	void Reload()
	{
		std::ifstream f( TREVALION_TEST_DATA "/widgets/wheels.ini" );
		std::stringstream ss;
		ss << f.rdbuf();
		Write( "Themes/readouts/metrics.ini", m_sReadouts + "\n" + ss.str() + "\n" + m_sExtra );
		THEME->ReloadMetrics();
	}

	// Names of the sounds started so far, e.g. "TestWheel change.wav".
	int Started( const std::string &sFile ) const
	{
		int i = 0;
		for( const std::string &s: m_Sound->m_asEvents )
			i += s == "start " + sFile;
		return i;
	}

	std::string m_sReadouts, m_sExtra;
};

// The data index each ring row shows.
inline std::vector<int> RowRecords( const WheelBase &w )
{
	std::vector<int> v;
	for( int i = 0; i < w.GetNumRows(); ++i )
	{
		int iFound = -1;
		for( int j = 0; w.GetItem( j ) != nullptr || j == 0; ++j )
		{
			if( w.GetItem( j ) == nullptr )
				break;
			if( w.GetItem( j ) == w.GetRow( i )->GetData() )
				iFound = j;
		}
		v.push_back( iFound );
	}
	return v;
}

#endif
