#ifndef BACKGROUND_IMPL_H
#define BACKGROUND_IMPL_H

// The song background behind the playfield: two layers of timed changes
// (pictures, movies, folders shown through the "BackgroundEffects/" files),
// random animations or movies where the song asks for them or has none, the
// transitions of "BackgroundTransitions/", the danger and dead overlays, the
// borders and the brightness overlay. Animations run on music time.
// Song and theme files are untrusted: what they break is warned about once
// per song and skipped, never fatal.

#include "actors/ActorFrame.h"
#include "actors/BGAnimation.h"
#include "actors/Quad.h"
#include "core/PlayerNumber.h"
#include "gameplay/BrightnessOverlay.h"
#include "songs/BackgroundChange.h"
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <vector>

class Song;

struct BackgroundTransition
{
	apActorCommands cmdLeaves;
	apActorCommands cmdRoot;
};

class BackgroundImpl: public ActorFrame
{
public:
	BackgroundImpl();
	~BackgroundImpl() override;

	void Init();
	virtual void LoadFromSong( const Song *pSong );
	virtual void Unload();

	void Update( float fDeltaTime ) override;
	void DrawPrimitives() override;

	void SetBrightness( float fBrightness ) { Init(); m_pBrightness->SetBrightness( fBrightness ); }
	void FadeToActualBrightness() { Init(); m_pBrightness->FadeToActualBrightness(); }
	bool IsDangerAllVisible() const;
	static bool IsDangerPlayerVisible( PlayerNumber pn );
	static bool IsDeadPlayerVisible( PlayerNumber pn );

	struct LayerState
	{
		std::map<BackgroundDef, Actor *> m_mapLoaded;
		std::vector<BackgroundChange> m_Changes;
		int m_iCurChange = -1;
		Actor *m_pCurrent = nullptr;
		Actor *m_pFading = nullptr;
		float m_fFadeSecondsLeft = 0;

		// The definition an actor was made for (null for none).
		const BackgroundDef *FindDef( const Actor *p ) const;
		int FindChangeForBeat( float fBeat ) const;
		void Unload();
	};

	// What tests and tools look at.
	const LayerState &GetLayer( int i ) const { return m_Layers[i]; }
	const std::deque<BackgroundDef> &GetRandomPool() const { return m_RandomDefs; }
	const std::map<CStdString, BackgroundTransition> &GetTransitions() const { return m_mapTransitions; }
	BGAnimation &GetDangerAll() { return m_DangerAll; }
	BrightnessOverlay &GetBrightnessOverlay() { Init(); return *m_pBrightness; }
	const Quad &GetBorder( int i ) const { const Quad *a[] = { &m_BorderLeft, &m_BorderTop, &m_BorderRight, &m_BorderBottom }; return *a[i]; }

private:
	bool LoadDefinition( int iLayer, const BackgroundDef &def );
	BackgroundDef TakeRandomDefinition( int iLayer, const CStdString &sEffect );
	void FillRandomRun( float fFirstBeat, float fEndBeat, const BackgroundChange &change );
	void UpdateCurrentChange( int iLayer, float fLastMusicSeconds, float fMusicSeconds );
	CStdString ResolveFile( const CStdString &sName ) const;
	// Logs each text once per song.
	void WarnOnce( const CStdString &s );
	int GetBackgroundMode();
	float GetEndBeat() const;
	void LoadTransitions();

	bool m_bInitialized = false;
	const Song *m_pSong = nullptr;
	std::map<CStdString, BackgroundTransition> m_mapTransitions;
	std::deque<BackgroundDef> m_RandomDefs;
	LayerState m_Layers[2];
	float m_fLastMusicSeconds = -9999;
	BGAnimation m_DangerPlayer[NUM_PLAYERS];
	BGAnimation m_DangerAll;
	BGAnimation m_DeadPlayer[NUM_PLAYERS];
	Quad m_BorderLeft, m_BorderTop, m_BorderRight, m_BorderBottom;
	std::unique_ptr<BrightnessOverlay> m_pBrightness; // made in Init, when the theme is there
	BackgroundDef m_StaticDef;
	std::set<CStdString> m_setWarned;
};

#endif
