#ifndef SCREEN_PLAY_LIGHTS_H
#define SCREEN_PLAY_LIGHTS_H

// Plays the current song's music and drives the cabinet and button lamps
// from its charts as the rows go by, so that a lights chart can be watched
// on the machine without playing.

#include "core/global.h"
#include "engine/ScreenWithMenuElements.h"
#include "charts/NoteData.h"
#include "core/RageTimer.h"
#include "sound/RageSound.h"

class Song;

class ScreenPlayLights: public ScreenWithMenuElements
{
public:
	explicit ScreenPlayLights( const CStdString &sName );
	~ScreenPlayLights() override;
	void Update( float fDeltaTime ) override;
	void HandleScreenMessage( ScreenMessage sm ) override;
	void MenuStart( PlayerNumber pn ) override;
	void MenuBack( PlayerNumber pn ) override;
	using ScreenWithMenuElements::MenuStart;
	using ScreenWithMenuElements::MenuBack;

	void LoadLights() override;
	void UpdateLights() override;
	void UpdateSongPosition( float fDeltaTime );

	// The music second after which the screen leaves by itself: two seconds
	// after the last beat, not past half a second before the music's end and
	// not before one second.
	static float GetEndSeconds( const Song &song );

	const NoteData &GetCabinetLightsNoteData() const { return m_CabinetLightsNoteData; }
	// Which form made the cabinet chart: "song", "two", "one" or "".
	const CStdString &GetLightsSource() const { return m_sLightsSource; }

	// Each lamp lit and each message sent, for tools that show them.
	typedef void (*TraceFn)( const CStdString &sLine );
	static void SetTraceFn( TraceFn pfn );

private:
	void Broadcast( const CStdString &sMessage );

	NoteData m_CabinetLightsNoteData;
	NoteData m_PlayerNoteData[NUM_PLAYERS];
	RageSound m_soundMusic;
	RageTimer m_MusicStart;
	CStdString m_sLightsSource;
	bool m_bLeaving = false;
};

#endif
