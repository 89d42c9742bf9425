#ifndef SCREEN_TEST_SOUND_H
#define SCREEN_TEST_SOUND_H

// Plays, overlaps and stops five test sounds and shows each one's stop mode
// and the positions of its playing copies.

#include "core/global.h"
#include "engine/Screen.h"
#include "actors/BitmapText.h"
#include "sound/RageSound.h"
#include <memory>
#include <vector>

class ScreenTestSound: public Screen
{
public:
	enum { NUM_SOUNDS = 5 };
	explicit ScreenTestSound( const CStdString &sName ): Screen( sName ) {}
	~ScreenTestSound() override;
	void Init() override;
	void Update( float fDeltaTime ) override;
	void Input( const DeviceInput &DeviceI, InputEventType type, const GameInput &GameI, const MenuInput &MenuI, const StyleInput &StyleI ) override;

	CStdString GetStatusText( int i ) const { return m_Sounds[i].txt.GetText(); }
	int GetNumCopies( int i ) const { return (int) m_Sounds[i].apCopies.size(); }

private:
	void UpdateText( int i );

	struct TestSound
	{
		RageSound s;
		BitmapText txt;
		std::vector<std::unique_ptr<RageSound>> apCopies;
	};
	TestSound m_Sounds[NUM_SOUNDS];
	BitmapText m_textHelp;
	int m_iSelected = 0;
};

#endif
