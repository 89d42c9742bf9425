#ifndef GRAPH_DISPLAY_H
#define GRAPH_DISPLAY_H

// The result screen's life graph: the stage's life record as a filled area
// over 200 samples, morphing from a flat start in a second. With colorize
// the stretch still all Marvelous, still without a Great and still a full
// combo are drawn with three colour textures of their own. Song boundaries
// and the moment of the least life survived are marked by child actors.

#include "core/global.h"
#include "actors/ActorFrame.h"
#include "core/RageTypes.h"
#include "display/RageDisplayTypes.h"
#include <memory>
#include <vector>

class RageTexture;
struct StageStats;
struct PlayerStageStats;

class GraphDisplay: public ActorFrame
{
public:
	enum { VALUE_RESOLUTION = 200, NUM_SEGMENTS = VALUE_RESOLUTION - 1, NUM_COLOR_ARRAYS = 3 };
	// The plain graph, then the three colour graphs.
	enum { ARRAY_PLAIN, ARRAY_FFC, ARRAY_FEC, ARRAY_FGC, NUM_ARRAYS };

	GraphDisplay();
	~GraphDisplay() override;

	void Load( const CStdString &sTexturePath, float fInitialHeight, const CStdString &sJustBarelyPath, bool bColorize,
		const CStdString &sFFCPath, const CStdString &sFECPath, const CStdString &sFGCPath );
	void ShowLifeRecord( const StageStats &ss, const PlayerStageStats &pss, const CStdString &sSongBoundaryPath );
	void Unload();

	void UpdateInternal( float fDeltaTime ) override;
	void DrawPrimitives() override;

	// Read-outs for tests and tools.
	const float *GetValues() const { return m_Values; }
	const float *GetTargetValues() const { return m_DestValues; }
	const std::vector<RageSpriteVertex> &GetArray( int i ) const { return m_Slices[i]; }
	const std::vector<std::unique_ptr<Actor>> &GetSongBoundaries() const { return m_vpSongBoundaries; }
	const Actor *GetJustBarely() const { return m_pJustBarely.get(); }
	bool IsColorized() const { return m_bColorize; }
	// The sample indices where the full-combo levels ended: all Marvelous,
	// no Great, full combo (-1: never).
	int GetFullComboIndex( int i ) const { return m_iFullComboIndex[i]; }
	// The array segment i is drawn in (ARRAY_PLAIN ... ARRAY_FGC).
	int GetSegmentArray( int i ) const;
	float GetTotalSeconds() const { return m_fTotalSeconds; }

private:
	void UpdateVerts();

	float m_Values[VALUE_RESOLUTION];
	float m_DestValues[VALUE_RESOLUTION];
	float m_LastValues[VALUE_RESOLUTION];
	float m_fPercentTowardNew = 1;
	float m_fTotalSeconds = 0;
	RectF m_quadVertices;
	std::vector<RageSpriteVertex> m_Slices[NUM_ARRAYS];
	RageTexture *m_pTexture[NUM_ARRAYS] = {};
	std::vector<std::unique_ptr<Actor>> m_vpSongBoundaries;
	std::unique_ptr<Actor> m_pJustBarely;
	bool m_bColorize = false;
	int m_iFullComboIndex[NUM_COLOR_ARRAYS] = { -1, -1, -1 };
};

#endif
