/*
 * Draws one player's scrolling field in layers: receptors, editor marks, each column's holds and
 * then its other notes, ghost arrows, and last the child actors. Each note skin gets one display
 * set, owned by the skin map, while a second map from start beat to set only borrows those
 * pointers. Init loads the skins, Load attaches the note data and builds the beat map, Update
 * picks the set for the current song beat, and DrawPrimitives draws with it. While the beat map is
 * empty, no notes are drawn and calls such as Step or DidTapNote do nothing.
 */
#include "core/global.h"
#include "playfield/NoteField.h"
#include "actors/Actor.h"
#include "charts/NoteData.h"
#include "charts/NoteTypes.h"
#include "charts/Style.h"
#include "charts/TapNote.h"
#include "charts/TimingData.h"
#include "config/PrefsManager.h"
#include "core/RageException.h"
#include "core/RageLog.h"
#include "core/RageUtil.h"
#include "display/RageTextureID.h"
#include "gamestate/GameState.h"
#include "gamestate/PlayerState.h"
#include "playfield/ArrowEffects.h"
#include "playfield/GhostArrowRow.h"
#include "playfield/NoteDisplay.h"
#include "playfield/NoteFieldPositioning.h"
#include "playfield/ReceptorArrowRow.h"
#include "songs/BackgroundChange.h"
#include "songs/Song.h"
#include "themes/NoteSkinManager.h"
#include "themes/ScreenDimensions.h"
#include "themes/ThemeManager.h"
#include <cmath>

namespace
{
typedef PlayerOptions PO;

// Program seconds, for the editor marks' pulse.
float Seconds() { return Actor::GetProgramTime(); }

// Without a style or loaded note skins (tools and tests that judge without
// drawing) the field holds no sets and draws nothing.
bool CanLoadSkins()
{
	return NOTESKIN != nullptr && NOTESKIN->GetLoadedGame() != nullptr && GAMESTATE->GetCurrentStyle() != nullptr;
}

// When the limits cross, lo wins: Clamp( 5, 10, 3 ) gives 10. The argument order inside min also
// matters for floats, since a v that is not a number fails the comparison and comes out as hi.
template<class T> T Clamp( T v, T lo, T hi ) { return std::max( lo, std::min( hi, v ) ); }

// A float product into the pixel range: saturated, NaN as 0.
int ToPixel( double f ) { return Actor::LuaNumberToInt( f ); }

// Attack texts come from the song; only a plain name may reach a path.
bool SafeGraphicName( const CStdString &s )
{
	// A refused name makes AttackSprite fall back to the "_missing" graphic. An empty name passes
	// this test.
	return s.find( '/' ) == std::string::npos && s.find( '\\' ) == std::string::npos && s.find( ".." ) == std::string::npos;
}
}

NoteDisplaySet::NoteDisplaySet() = default;
// A set owns its column displays and both arrow rows, so whoever drops a set must first drop the
// pointers borrowed from it.
NoteDisplaySet::~NoteDisplaySet()
{
	for( NoteDisplay *p: display )
		delete p;
	delete m_ReceptorArrowRow;
	// The check is for the Unload call; delete alone would accept null.
	if( m_GhostArrowRow )
		m_GhostArrowRow->Unload();
	delete m_GhostArrowRow;
}

NoteField::NoteField()
{
	SetName( "NoteField" );
	// DrawMarks uses this bar when only one end of a selection is set. It pulses because Update
	// advances it by hand.
	m_MarkerBar.SetEffectDiffuseShift( 2, RageColor( 1, 1, 1, 0.5f ), RageColor( 0.5f, 0.5f, 0.5f, 0.5f ) );
}

NoteField::~NoteField() { Unload(); }

// The player state is kept as a plain pointer and must outlive the field. It and the reverse
// offset are stored first because CacheNoteSkin passes both to everything it loads.
void NoteField::Init( const PlayerState *pPlayerState, float fYReverseOffsetPixels )
{
	m_pPlayerState = pPlayerState;
	m_fReverseOffsetPixels = fYReverseOffsetPixels;
	std::vector<CStdString> asSkins;
	if( CanLoadSkins() )
	{
		GAMESTATE->GetAllUsedNoteSkins( asSkins );
		// That list leaves "default" out: the skins this field switches
		// between are loaded too, so that none is loaded in the middle of
		// play.
		for( const auto &it: pPlayerState->m_BeatToNoteSkin )
			if( !it.second.empty() )
				asSkins.push_back( it.second );
	}
	// The list may name a skin twice; CacheNoteSkin returns early on the second.
	for( const CStdString &s: asSkins )
		CacheNoteSkin( s );
	SetName( "NoteField" );
}

// Borrows the note data, which has to stay alive while the field draws. Call it after Init, since
// the refresh at the end reads the player state.
void NoteField::Load( const NoteData *pNoteData, int iFirstPixelToDraw, int iLastPixelToDraw )
{
	m_pNoteData = pNoteData;
	m_iFirstPixelToDraw = iFirstPixelToDraw;
	m_iLastPixelToDraw = iLastPixelToDraw;
	SetName( "NoteField" );
	// Forgets the change count last seen, so the refresh below rebuilds the beat map even when no
	// skin has changed since the previous Load.
	m_iNoteSkinChangeSeen = -1;
	// Below zero means no fade is running. FadeToFail moves it to 0, and Update then raises it to
	// 1.
	m_fFadeToFailPercent = -1;
	if( !CanLoadSkins() )
		return;
	// DrawNotes uses the track number as an index into the set's displays, of which there is one
	// per style column.
	ASSERT( m_pNoteData->GetNumTracks() == GAMESTATE->GetCurrentStyle()->m_iColsPerPlayer );
	RefreshBeatToNoteSkin();
}

// The beat map and the current set point into the sets deleted here, so they are cleared in the
// same call. A second call finds empty containers and does nothing. The change count seen is kept,
// so the beat map stays empty until Load resets that count or the game's count moves.
void NoteField::Unload()
{
	for( auto &it: m_NoteSkinToDisplaySet )
		delete it.second;
	m_NoteSkinToDisplaySet.clear();
	m_BeatToNoteDisplays.clear();
	m_pCurrentDisplaySet = nullptr;
	for( auto &it: m_AttackSprites )
		delete it.second;
	m_AttackSprites.clear();
}

void NoteField::CacheNoteSkin( const CStdString &sNoteSkin )
{
	// An existing set is kept rather than rebuilt, because the beat map and the current set may
	// already point to it.
	if( m_NoteSkinToDisplaySet.count( sNoteSkin ) )
		return;
	LOG->Trace( "NoteField::CacheNoteSkin: cache %s", sNoteSkin.c_str() );
	const int iCols = GAMESTATE->GetCurrentStyle()->m_iColsPerPlayer;
	NoteDisplaySet *pSet = new NoteDisplaySet;
	const CStdString sOld = NOTESKIN->GetCurrentNoteSkin();
	// The current skin is set back to the empty name before another one is chosen, here and again
	// after loading.
	if( !sOld.empty() )
		NOTESKIN->SetCurrentNoteSkin( "" );
	// The displays and arrow rows below load from whichever skin is current, so this has to come
	// before the loop.
	NOTESKIN->SetCurrentNoteSkin( sNoteSkin );
	for( int c = 0; c < iCols; ++c )
	{
		NoteDisplay *p = new NoteDisplay;
		p->Load( c, m_pPlayerState, m_fReverseOffsetPixels );
		// Pushed in column order, so that display[c] is column c.
		pSet->display.push_back( p );
	}
	pSet->m_ReceptorArrowRow = new ReceptorArrowRow;
	pSet->m_ReceptorArrowRow->Load( m_pPlayerState, m_fReverseOffsetPixels );
	pSet->m_GhostArrowRow = new GhostArrowRow;
	pSet->m_GhostArrowRow->Load( m_pPlayerState, m_fReverseOffsetPixels );
	NOTESKIN->SetCurrentNoteSkin( "" );
	// Puts the caller's skin back, so caching leaves the current skin as it was.
	if( !sOld.empty() )
		NOTESKIN->SetCurrentNoteSkin( sOld );
	m_NoteSkinToDisplaySet[sNoteSkin] = pSet;
}

// Rebuilds the beat map only when the game's change count has moved, which keeps the call in every
// Update cheap. Sets are added but not deleted here, so the current set pointer stays valid.
void NoteField::RefreshBeatToNoteSkin()
{
	if( GAMESTATE->m_iNoteSkinChangeCount == m_iNoteSkinChangeSeen || !CanLoadSkins() )
		return;
	m_iNoteSkinChangeSeen = GAMESTATE->m_iNoteSkinChangeCount;
	// With no entries there would be no set to give for any beat.
	ASSERT( !m_pPlayerState->m_BeatToNoteSkin.empty() );
	m_BeatToNoteDisplays.clear();
	for( const auto &it: m_pPlayerState->m_BeatToNoteSkin )
	{
		const CStdString &sSkin = it.second;
		auto found = m_NoteSkinToDisplaySet.find( sSkin );
		if( found == m_NoteSkinToDisplaySet.end() )
		{
			// Loading still works at this point, but it happens in the middle of play, which Init
			// tries to prevent by loading every listed skin ahead.
			LOG->Warn( "NoteField::RefreshBeatToNoteSkin: need note skin \"%s\" which should have been loaded already",
				sSkin.c_str() );
			CacheNoteSkin( sSkin );
			found = m_NoteSkinToDisplaySet.find( sSkin );
		}
		if( found == m_NoteSkinToDisplaySet.end() )
			RageFatalError( "Couldn't find %s", sSkin.c_str() );
		// Several start beats may share one set when a skin comes back later in the song.
		m_BeatToNoteDisplays[it.first] = found->second;
	}
}

NoteDisplaySet *NoteField::GetNoteDisplaySetAtBeat() { return GetNoteDisplaySetAtBeat( GAMESTATE->m_fSongBeat ); }

NoteDisplaySet *NoteField::GetNoteDisplaySetAtBeat( float fBeat )
{
	ASSERT( !m_BeatToNoteDisplays.empty() );
	// The greatest start strictly below the beat; a beat at or before the
	// first entry (a song with a large offset starts far back) takes the
	// first set.
	auto it = m_BeatToNoteDisplays.lower_bound( fBeat );
	// With starts at 0 and 16, beat 16 finds the entry at 16 and steps back to the one at 0; beat
	// 16.5 finds the end and steps back to 16. A note exactly on a change thus still has the
	// earlier skin.
	if( it == m_BeatToNoteDisplays.begin() )
		return it->second;
	return std::prev( it )->second;
}

void NoteField::Update( float fDeltaTime )
{
	ActorFrame::Update( fDeltaTime );
	m_MarkerBar.Update( fDeltaTime );
	if( m_BeatToNoteDisplays.empty() )
		RefreshBeatToNoteSkin();
	if( m_BeatToNoteDisplays.empty() )
		return;

	NoteDisplaySet *pCur = GetNoteDisplaySetAtBeat();
	// On a skin change the new rows take over the running tweens, so a flash or key press carries
	// on without a jump. The old rows' tweens are finished so that they don't resume when that
	// skin returns. The first set has no predecessor to copy from.
	if( pCur != m_pCurrentDisplaySet && m_pCurrentDisplaySet != nullptr )
	{
		pCur->m_GhostArrowRow->CopyTweening( *m_pCurrentDisplaySet->m_GhostArrowRow );
		pCur->m_ReceptorArrowRow->CopyTweening( *m_pCurrentDisplaySet->m_ReceptorArrowRow );
		m_pCurrentDisplaySet->m_GhostArrowRow->FinishTweening();
		m_pCurrentDisplaySet->m_ReceptorArrowRow->FinishTweening();
	}
	m_pCurrentDisplaySet = pCur;

	// The receptors update twice a frame: their tweens and effects run at
	// double speed, which skins are timed for.
	pCur->m_ReceptorArrowRow->Update( fDeltaTime );
	pCur->m_ReceptorArrowRow->m_iFirstPixelToDraw = m_iFirstPixelToDraw;
	pCur->m_ReceptorArrowRow->m_iLastPixelToDraw = m_iLastPixelToDraw;
	pCur->m_GhostArrowRow->Update( fDeltaTime );
	pCur->m_ReceptorArrowRow->Update( fDeltaTime );

	// The fade takes 1.5 seconds: a frame of 0.15 seconds adds 0.1, and the value stops at 1.
	if( m_fFadeToFailPercent >= 0 )
		m_fFadeToFailPercent = std::min( m_fFadeToFailPercent + fDeltaTime / 1.5f, 1.0f );
	// Every set gets the value, so a skin change during the fade doesn't show receptors at another
	// stage of it.
	for( auto &it: m_NoteSkinToDisplaySet )
		it.second->m_ReceptorArrowRow->m_fFadeToFailPercent = m_fFadeToFailPercent;

	// Runs after this frame's set was chosen, so a change found here takes effect at the next
	// Update.
	RefreshBeatToNoteSkin();
	// Note actors are shared by all fields, so only the master player's field advances them; with
	// two fields doing so they would run at double speed.
	if( m_pPlayerState->m_PlayerNumber == GAMESTATE->m_MasterPlayerNumber )
		NoteDisplay::Update( fDeltaTime );
}

// Widens the configured range by the options that bring more of the field into view. A last pixel
// of 400 with a tilt of 1 and no Mini gives 400 * 1.5 = 600, and a DrawSize of 0.5 makes that 900.
// Tilt and Mini count by size, whatever their sign.
void NoteField::GetPixelRange( float &fFirstPixel, float &fLastPixel ) const
{
	const PO &po = m_pPlayerState->m_CurrentPlayerOptions;
	const double c = double( po.m_fScrolls[PO::Centered] ) * po.m_fAccels[PO::Boomerang];
	const double fScale = ( 1 + 0.5 * fabs( po.m_fViewTilt ) ) * ( 1 + fabs( po.m_fEffects[PO::Mini] ) );
	// Centered and Boomerang together move the first pixel back by up to half a screen at full
	// strength: -240 for a height of 480. Either one at 0 leaves it alone.
	const int iCenter = ToPixel( c * -ScreenDimensions::GetScreenHeight() / 2 );
	// The factor stops at 0, so a DrawSizeBack below -1 empties this side instead of turning its
	// sign. The product is formed in double and saturated by ToPixel, so extreme options can't
	// overflow an int.
	fFirstPixel = (float) ToPixel( ( double( m_iFirstPixelToDraw ) + iCenter ) * fScale *
		std::max( po.m_fAppearances[PO::DrawSizeBack] + 1.0, 0.0 ) );
	fLastPixel = (float) ToPixel( m_iLastPixelToDraw * fScale * std::max( po.m_fAppearances[PO::DrawSize] + 1.0, 0.0 ) );
}

bool NoteField::IsOnScreen( float fBeat, float fFirstPixel, float fLastPixel ) const
{
	// Column 0 stands for the whole row, for marks as well as for taps in other columns.
	const float y = NoteScrollOffset( m_pPlayerState, 0, fBeat );
	return fFirstPixel <= y && y <= fLastPixel;
}

float NoteField::MarkY( float fBeat ) const
{
	return NotePositionY( m_pPlayerState, 0, NoteScrollOffset( m_pPlayerState, 0, fBeat ), m_fReverseOffsetPixels, true );
}

float NoteField::FieldWidth() const
{
	const Style *pStyle = GAMESTATE->GetCurrentStyle();
	// A field without a player takes the first player's column offsets.
	const int pn = m_pPlayerState->m_PlayerNumber == PLAYER_INVALID ? 0 : m_pPlayerState->m_PlayerNumber;
	float fMin = 0, fMax = 0;
	for( int c = 0; c < pStyle->m_iColsPerPlayer; ++c )
	{
		const float x = pStyle->m_ColumnInfo[pn][c].fXOffset;
		// The first column seeds both limits, so a field lying wholly to one side of 0 isn't
		// stretched to reach it.
		fMin = c == 0 ? x : std::min( fMin, x );
		fMax = c == 0 ? x : std::max( fMax, x );
	}
	// Column offsets of -96, -32, 32 and 96 give 192 + 64 = 256.
	return fMax - fMin + 64;
}

void NoteField::DrawMarkText( const CStdString &s, float fX, float fY, HorizAlign ha, const RageColor &c )
{
	// Swings between 0 and 1, once in about 3.1 seconds.
	const float fGlow = cosf( Seconds() * 2 ) * 0.5f + 0.5f;
	m_Text.SetText( s );
	m_Text.SetXY( fX, fY );
	m_Text.SetHorizAlign( ha );
	m_Text.SetDiffuse( c );
	m_Text.SetGlow( RageColor( 1, 1, 1, fGlow ) );
	// Texts draw one by one.
	m_Batch.SetPaused( true );
	m_Text.Draw();
	m_Batch.SetPaused( false );
}

// Draws the editor's layer beneath the notes: beat bars, tempo and stop values, spell cards,
// labels, background changes and the selection. It needs a current song, and relies on the rows
// and beats being the visible range worked out by DrawPrimitives.
void NoteField::DrawMarks( float fFirstPixel, float fLastPixel, float fFirstBeat, float fLastBeat, int iFirstRow, int iLastRow )
{
	const Song *pSong = GAMESTATE->m_pCurSong;
	ASSERT( pSong != nullptr );
	// Graphics and font load at the first draw with marks, so a field that never shows them
	// doesn't pay for them.
	if( !m_bMarksLoaded )
	{
		m_bMarksLoaded = true;
		m_BeatBars.Load( RageTextureID( THEME->GetPathG( "NoteField bars" ) ) );
		m_BeatBars.EnableAnimation( false );
		m_Text.LoadFromFont( THEME->GetPathF( "Common normal" ) );
		m_Text.SetZoom( 1 );
		m_Text.SetShadowLength( 2 );
		m_Text.SetWrapWidthPixels( 150 );
	}
	const float fWidth = FieldWidth();
	const float fScroll = m_pPlayerState->m_CurrentPlayerOptions.m_fScrollSpeed;

	const float u = m_BeatBars.GetUnzoomedWidth();
	// Starts on a quarter beat at or before the first visible one, but not before 0: 5.3 gives
	// 5.175 * 4 = 20.7, cut to 20, so 5.0. Steps of 0.25 are exact in a float, which is why the
	// fmodf results below can be compared with 0.
	for( float b = std::max( 0.f, truncf( ( fFirstBeat - 0.25f + 0.125f ) * 4 ) * 0.25f ); b < fLastBeat; b += 0.25f )
	{
		if( !IsOnScreen( b, fFirstPixel, fLastPixel ) )
			continue;
		const float Y = MarkY( b );
		int iFrame;
		float fAlpha = 1;
		// Frames 0 to 3 are measure, beat, half and quarter beat lines. The finer lines fade in as
		// the scroll speed spreads them out: at 1.5 the half beats have alpha 0.5 and the quarters
		// 0, at 4 both are full.
		if( fmodf( b, 4 ) == 0 )
			iFrame = 0;
		else if( fmodf( b, 1 ) == 0 )
			iFrame = 1;
		else if( fmodf( b, 0.5f ) == 0 )
			iFrame = 2, fAlpha = Clamp( fScroll - 1, 0.f, 1.f );
		else
			iFrame = 3, fAlpha = Clamp( ( fScroll - 2 ) * 0.5f, 0.f, 1.f );
		// Guards the divisions by the bar's width.
		if( u > 0 )
		{
			m_BeatBars.SetY( Y );
			m_BeatBars.SetDiffuse( RageColor( 1, 1, 1, fAlpha ) );
			// Texture range and zoom grow by the same factor, so the pattern keeps its scale at
			// any field width: 256 over a 64 wide texture spans 4 widths at zoom 4. Each frame is
			// a quarter of the texture's height.
			m_BeatBars.SetCustomTextureRect( RectF( 0, iFrame * 0.25f, fWidth / u, ( iFrame + 1 ) * 0.25f ) );
			m_BeatBars.SetZoomX( fWidth / u );
			m_BeatBars.Draw();
		}
		// Measures count from 1, so beat 8 is labelled 3.
		if( iFrame == 0 )
			DrawMarkText( ssprintf( "%d", int( b / 4 ) + 1 ), -fWidth / 2, Y, align_right, RageColor( 1, 1, 1, 1 ) );
	}

	const TimingData &timing = pSong->m_Timing;
	// Stored as beats per second and shown per minute: 2.5 reads 150.00.
	for( const BPMSegment &seg: timing.m_BPMSegments )
		if( seg.m_iStartRow >= iFirstRow && seg.m_iStartRow <= iLastRow &&
			IsOnScreen( NoteRowToBeat( seg.m_iStartRow ), fFirstPixel, fLastPixel ) )
			DrawMarkText( ssprintf( "%.2f", seg.m_fBPS * 60 ), -fWidth / 2 - 60, MarkY( NoteRowToBeat( seg.m_iStartRow ) ),
				align_right, RageColor( 1, 0, 0, 1 ) );
	for( const StopSegment &seg: timing.m_StopSegments )
		if( seg.m_iStartRow >= iFirstRow && seg.m_iStartRow <= iLastRow &&
			IsOnScreen( NoteRowToBeat( seg.m_iStartRow ), fFirstPixel, fLastPixel ) )
			DrawMarkText( ssprintf( "%.2f", seg.m_fStopSeconds ), -fWidth / 2 - 10, MarkY( NoteRowToBeat( seg.m_iStartRow ) ),
				align_right, RageColor( 0.8f, 0.8f, 0, 1 ) );

	for( const SpellCard &card: pSong->m_SpellCards )
	{
		const int iStart = BeatToNoteRow( card.m_fStartBeat ), iEnd = BeatToNoteRow( card.m_fEndBeat );
		// The name shows only with the card's start, while the bar below also shows for a card
		// that began earlier.
		if( iStart >= iFirstRow && iStart <= iLastRow && IsOnScreen( card.m_fStartBeat, fFirstPixel, fLastPixel ) )
			DrawMarkText( card.m_sName, fWidth / 2 + 35, MarkY( card.m_fStartBeat ) + 32, align_left, card.m_Color );
		// Both ends are held within the visible rows. A card wholly outside gets the same row
		// twice and so a bar of no height: with rows 0 to 480, a card from 960 to 1200 becomes 480
		// to 480.
		const float fTop = MarkY( NoteRowToBeat( Clamp( iStart, iFirstRow, iLastRow ) ) );
		const float fBottom = MarkY( NoteRowToBeat( Clamp( iEnd, iFirstRow, iLastRow ) ) );
		RageColor c = card.m_Color;
		c.a *= 0.5f;
		m_AreaHighlight.StretchTo( RectF( fWidth / 2 + 8, fTop, fWidth / 2 + 24, fBottom ) );
		m_AreaHighlight.SetDiffuse( c );
		m_AreaHighlight.Draw();
	}
	for( const SongLabel &label: pSong->m_Labels )
	{
		if( !IsOnScreen( label.m_fBeat, fFirstPixel, fLastPixel ) )
			continue;
		const float Y = MarkY( label.m_fBeat );
		const RageColor c = label.m_bIsSong ? RageColor( 1, 0, 0, 1 ) : RageColor( 0, 0.6f, 1, 1 );
		DrawMarkText( label.m_sName, -140 - fWidth / 2, Y, align_right, c );
		m_AreaHighlight.StretchTo( RectF( -fWidth / 2 - 8, Y, fWidth / 2 + 8, Y + 16 ) );
		m_AreaHighlight.SetDiffuse( RageColor( c.r, c.g, c.b, 0.5f ) );
		m_AreaHighlight.Draw();
	}

	// A theme without this metric shows no background changes.
	if( THEME->HasMetric( "Common", "EditMode" ) && THEME->GetMetricI( "Common", "EditMode" ) == EDIT_MODE_FULL )
		DrawBackgroundChanges( pSong, fWidth, fFirstPixel, fLastPixel );

	// With both ends set the range is shaded, cut to the visible rows; with one end set only the
	// marker bar shows, at that row.
	if( m_iSelectionBeginRow != -1 && m_iSelectionEndRow != -1 )
	{
		const float fTop = MarkY( NoteRowToBeat( Clamp( m_iSelectionBeginRow, iFirstRow, iLastRow ) ) );
		const float fBottom = MarkY( NoteRowToBeat( Clamp( m_iSelectionEndRow, iFirstRow, iLastRow ) ) );
		m_AreaHighlight.StretchTo( RectF( -fWidth / 2, fTop, fWidth / 2, fBottom ) );
		m_AreaHighlight.SetDiffuse( RageColor( 1, 0, 0, 0.3f ) );
		m_AreaHighlight.Draw();
	}
	else
	{
		// Stays -1 when neither end is set.
		const int iRow = m_iSelectionBeginRow != -1 ? m_iSelectionBeginRow : m_iSelectionEndRow;
		if( iRow != -1 && iRow >= iFirstRow && iRow <= iLastRow )
		{
			const float Y = MarkY( NoteRowToBeat( iRow ) );
			m_MarkerBar.StretchTo( RectF( -fWidth / 2, Y - 32, fWidth / 2, Y + 32 ) );
			m_MarkerBar.Draw();
		}
	}
}

namespace
{
// One layer's change at a beat, a line per field that is set.
CStdString BackgroundChangeText( int iLayer, const BackgroundChange &c )
{
	std::vector<CStdString> asLines;
	const BackgroundDef &d = c.m_def;
	for( const CStdString &s: { d.m_sFile1, d.m_sFile2 } )
		if( !s.empty() )
			asLines.push_back( s );
	// The normal rate is left out; 0.5 reads 50.00%.
	if( c.m_fRate != 1 )
		asLines.push_back( ssprintf( "%.2f%%", c.m_fRate * 100 ) );
	for( const CStdString &s: { c.m_sTransition, d.m_sEffect, d.m_sColor1, d.m_sColor2 } )
		if( !s.empty() )
			asLines.push_back( s );
	// A change with no field set still needs a visible text in the editor.
	if( asLines.empty() )
		asLines.push_back( "(empty)" );
	// Only layers above the first carry a number, counted from 1: layer index 1 starts with "2: ".
	CStdString sRet = iLayer == 0 ? CStdString() : ssprintf( "%d: ", iLayer + 1 );
	return sRet + JoinStrings( "\n", asLines );
}
}

void NoteField::DrawBackgroundChanges( const Song *pSong, float fWidth, float fFirstPixel, float fLastPixel )
{
	// Both layers walked together: one text per start beat.
	std::map<float, std::vector<CStdString>> texts;
	for( int bl = 0; bl < NUM_BackgroundLayer; ++bl )
		for( const BackgroundChange &c: pSong->GetBackgroundChanges( BackgroundLayer( bl ) ) )
			texts[c.m_fStartBeat].push_back( BackgroundChangeText( bl, c ) );
	for( const auto &it: texts )
		if( IsOnScreen( it.first, fFirstPixel, fLastPixel ) )
			DrawMarkText( JoinStrings( "\n", it.second ), fWidth / 2, MarkY( it.first ), align_left, RageColor( 0, 1, 0, 1 ) );
}

// Sprites are kept by modifier text and owned by the field until Unload. The fallback graphic is
// kept too, so a missing one is searched for and warned about once per text, not at every draw.
Sprite *NoteField::AttackSprite( const CStdString &sModifiers )
{
	auto it = m_AttackSprites.find( sModifiers );
	if( it != m_AttackSprites.end() )
		return it->second;
	Sprite *pSprite = new Sprite;
	CStdString sPath;
	if( SafeGraphicName( sModifiers ) )
		sPath = THEME->GetPathG( "NoteField attack " + sModifiers, true );
	// Reached both by a refused name and by one the theme has no graphic for.
	if( sPath.empty() )
	{
		LOG->Warn( "NoteField: no graphic for the attack \"%s\"", sModifiers.c_str() );
		sPath = THEME->GetPathG( "_missing" );
	}
	pSprite->Load( RageTextureID( sPath ) );
	m_AttackSprites[sModifiers] = pSprite;
	return pSprite;
}

// Draws one column inside the track transform its caller has pushed. Holds go first so that the
// other notes lie on top of them.
void NoteField::DrawNotes( int c, int iFirstRow, int iLastRow, float fFirstPixel, float fLastPixel )
{
	const PlayerState *ps = m_pPlayerState;
	const float t = Seconds();
	// Pulses between 0.1 and 0.3.
	const float fSelectedGlow = ( cosf( t * 2 ) + 1 ) * 0.2f * 0.5f + 0.1f;
	const bool bSelection = m_iSelectionBeginRow != -1 && m_iSelectionEndRow != -1;

	// Holds, with one that began before the range and still runs.
	NoteData::const_iterator begin, end;
	m_pNoteData->GetTapNoteRangeInclusive( c, iFirstRow, iLastRow + 1, begin, end );
	for( auto it = begin; it != end; ++it )
	{
		const TapNote &tn = it->second;
		// A hold judged HNS_OK is no longer drawn; one with another result still is.
		if( tn.type != TapNote::hold_head || tn.HoldResult.hns == HNS_OK )
			continue;
		const int iStartRow = it->first, iEndRow = iStartRow + tn.iDuration;
		float fPeak;
		bool bStartPastPeak, bEndPastPeak;
		const float fStart = NoteScrollOffset( ps, c, NoteRowToBeat( iStartRow ), fPeak, bStartPastPeak );
		const float fEnd = NoteScrollOffset( ps, c, NoteRowToBeat( iEndRow ), fPeak, bEndPastPeak );
		// Draws when either end is in range, when the hold spans the whole range (from -500 to 900
		// with a range of -64 to 400), or when the start is past the scroll's peak and the end is
		// not. In that last case the body runs through the peak, though both ends may be out of
		// range.
		const bool bDraw = ( fFirstPixel <= fEnd && fEnd <= fLastPixel ) || ( fFirstPixel <= fStart && fStart <= fLastPixel ) ||
			( fStart < fFirstPixel && fEnd > fLastPixel ) || ( bStartPastPeak && !bEndPastPeak );
		if( !bDraw )
			continue;
		// The start row decides, so a hold that crosses a skin change keeps one skin over its
		// whole length.
		NoteDisplaySet *pSet = GetNoteDisplaySetAtBeat( NoteRowToBeat( iStartRow ) );
		// Goes to the current set, not the note's own, because only the current set's ghost row is
		// drawn, later in the same pass.
		if( tn.HoldResult.bActive )
			m_pCurrentDisplaySet->m_GhostArrowRow->SetHoldIsActive( c );
		if( NoteRowToBeat( iStartRow ) <= -2000 )
			RageFatalError( "%i %i %i", iStartRow, iEndRow, c );
		// A hold has to lie wholly inside the selection, whose end row is excluded: with rows 0 to
		// 192, a hold ending at 192 isn't marked.
		const bool bSelected = bSelection && iStartRow >= m_iSelectionBeginRow && iEndRow < m_iSelectionEndRow;
		// The fade argument doubles as the selection glow, so a selected note pulses instead of
		// showing the fade.
		pSet->display[c]->DrawHold( tn, c, iStartRow, tn.HoldResult.bHeld, tn.HoldResult.bActive, tn.HoldResult,
			bSelected ? fSelectedGlow : m_fFadeToFailPercent, false, m_fReverseOffsetPixels, fFirstPixel, fLastPixel );
	}

	m_pNoteData->GetTapNoteRange( c, iFirstRow, iLastRow + 1, begin, end );
	for( auto it = begin; it != end; ++it )
	{
		const TapNote &tn = it->second;
		const int iRow = it->first;
		// Hold heads were drawn by the loop above.
		if( tn.type == TapNote::empty || tn.type == TapNote::hold_head || tn.result.bHidden )
			continue;
		const float fBeat = NoteRowToBeat( iRow );
		if( !IsOnScreen( fBeat, fFirstPixel, fLastPixel ) )
			continue;
		if( fBeat <= -2000 )
			RageFatalError( "%i %i %i, %f %f", iRow, iFirstRow, iLastRow, GAMESTATE->m_fMusicSeconds, GAMESTATE->m_fSongBeat );
		NoteDisplaySet *pSet = GetNoteDisplaySetAtBeat( fBeat );
		NoteDisplay &nd = *pSet->display[c];
		bool bHoldOnRow = false;
		// Every track is searched, but only when the skin asks for hold heads on such rows, and
		// the search ends at the first one found.
		if( nd.DrawHoldHeadForTapsOnSameRow() )
			for( int t2 = 0; t2 < m_pNoteData->GetNumTracks() && !bHoldOnRow; ++t2 )
				bHoldOnRow = m_pNoteData->GetTapNote( t2, iRow ).type == TapNote::hold_head;
		const bool bSelected = bSelection && iRow >= m_iSelectionBeginRow && iRow < m_iSelectionEndRow;
		const float fGlow = bSelected ? fSelectedGlow : m_fFadeToFailPercent;
		// An attack draws its own sprite, without lighting, in place of a piece from the note
		// skin.
		if( tn.type == TapNote::attack )
			nd.DrawActor( AttackSprite( tn.sAttackModifiers ), c, fBeat, fGlow, 1, m_fReverseOffsetPixels, false, false );
		else
			nd.DrawTap( c, fBeat, bHoldOnRow, tn.source == TapNote::addition, tn.type == TapNote::mine, fGlow, 1,
				m_fReverseOffsetPixels );
	}
}

void NoteField::DrawPrimitives()
{
	const PO &po = m_pPlayerState->m_CurrentPlayerOptions;
	// Hides the added child actors along with the field.
	if( po.m_fFieldTransforms[PO::FieldHide] > 0 )
		return;
	// Actors a theme or the player added to the field are updated with it,
	// so they are drawn with it too, after the notes.
	if( m_BeatToNoteDisplays.empty() )
	{
		ActorFrame::DrawPrimitives();
		return;
	}
	// Pairs Begin with End on every way out, an exception included. It lasts to the end of the
	// method, so the child actors are drawn inside the batch too.
	struct BatchScope
	{
		RageDisplay_Batch *p;
		explicit BatchScope( RageDisplay_Batch *p_ ): p( p_ ) { if( p ) p->Begin(); }
		~BatchScope() { if( p ) p->End(); }
	} batch( m_bBatching ? &m_Batch : nullptr );
	// A draw can come before the first Update has chosen a set.
	if( m_pCurrentDisplaySet == nullptr )
		m_pCurrentDisplaySet = GetNoteDisplaySetAtBeat();
	m_pCurrentDisplaySet->m_ReceptorArrowRow->Draw();

	float fFirstPixel, fLastPixel;
	GetPixelRange( fFirstPixel, fLastPixel );
	const float fFirstBeat = NoteFieldFirstBeatToDraw( m_pPlayerState, fFirstPixel );
	const float fLastBeat = NoteFieldLastBeatToDraw( m_pPlayerState, fLastPixel );
	// The one write to the player state here: it records how far ahead this frame reached.
	const_cast<PlayerState *>( m_pPlayerState )->m_fLastDrawnBeat = fLastBeat;
	// Clamped as a double before the cast, since converting a value beyond int's range is
	// undefined. The limit also leaves room for the iLastRow + 1 in DrawNotes.
	const int iFirstRow = (int) nearbyint( Clamp( double( fFirstBeat ) * ROWS_PER_BEAT, -1e9, 1e9 ) );
	const int iLastRow = (int) nearbyint( Clamp( double( fLastBeat ) * ROWS_PER_BEAT, -1e9, 1e9 ) );

	if( GAMESTATE->m_bEditing && ( GAMESTATE->m_bEditorShowMarks || PREFSMAN->m_bEditorShowMeasureLinesPlay ) )
		DrawMarks( fFirstPixel, fLastPixel, fFirstBeat, fLastBeat, iFirstRow, iLastRow );

	if( m_pNoteData )
		for( int c = 0; c < m_pNoteData->GetNumTracks(); ++c )
		{
			// Each push needs its pop before the next column, or the transforms would pile up.
			NoteFieldPositioning::PushTrackTransform( m_pPlayerState->m_PlayerNumber, c );
			DrawNotes( c, iFirstRow, iLastRow, fFirstPixel, fLastPixel );
			NoteFieldPositioning::PopTrackTransform( c );
		}

	m_pCurrentDisplaySet->m_GhostArrowRow->Draw();
	ActorFrame::DrawPrimitives();
}

// Guards the calls below. An empty beat map is a normal state when judging without drawing, so it
// fails silently and keeps GetNoteDisplaySetAtBeat from its assert; a column out of range is
// logged.
bool NoteField::ColumnOK( int iCol, const char *szWhat ) const
{
	const int iCols = GAMESTATE->GetCurrentStyle() ? GAMESTATE->GetCurrentStyle()->m_iColsPerPlayer : 0;
	if( m_BeatToNoteDisplays.empty() )
		return false;
	if( iCol >= 0 && iCol < iCols )
		return true;
	LOG->Warn( "NoteField::%s: column %d is not one of the field's %d", szWhat, iCol, iCols );
	return false;
}

// This and the three calls below look up the set by the song beat instead of using the current
// one, which is null before the first Update or draw.
void NoteField::Step( int iCol, TapNoteScore score )
{
	if( ColumnOK( iCol, "Step" ) )
		GetNoteDisplaySetAtBeat()->m_ReceptorArrowRow->Step( iCol, score );
}
void NoteField::SetPressed( int iCol )
{
	if( ColumnOK( iCol, "SetPressed" ) )
		GetNoteDisplaySetAtBeat()->m_ReceptorArrowRow->SetPressed( iCol );
}
void NoteField::DidTapNote( int iCol, TapNoteScore score, bool bBright )
{
	if( ColumnOK( iCol, "DidTapNote" ) )
		GetNoteDisplaySetAtBeat()->m_GhostArrowRow->DidTapNote( iCol, score, bBright );
}
void NoteField::DidHoldNote( int iCol, HoldNoteScore score, bool bBright )
{
	if( ColumnOK( iCol, "DidHoldNote" ) )
		GetNoteDisplaySetAtBeat()->m_GhostArrowRow->DidHoldNote( iCol, score, bBright );
}

// Starts the fade once; a repeated call doesn't set it back to 0.
void NoteField::FadeToFail()
{
	if( m_fFadeToFailPercent < 0 )
		m_fFadeToFailPercent = 0;
}
