program sudoku;
{ A sudoku solved by backtracking in cell order, four times; counts the
  digits tried. }
var
  g: array[0..80] of int;
  puzzle: string;
  i, rep: int;
  nodes, sum: lint;

function Fits(p, v: int): bool;
var r, c, k, br, bc: int;
begin
  r := p div 9; c := p mod 9;
  Result := true;
  k := 0;
  while Result and (k < 9) do begin
    if (g[r * 9 + k] = v) or (g[k * 9 + c] = v) then Result := false;
    k := k + 1
  end;
  br := (r div 3) * 3; bc := (c div 3) * 3;
  k := 0;
  while Result and (k < 9) do begin
    if g[(br + k div 3) * 9 + bc + k mod 3] = v then Result := false;
    k := k + 1
  end
end;

function Solve(p: int): bool; forward;

function Next(p: int): bool;
begin
  Result := Solve(p + 1)
end;

function Solve(p: int): bool;
var v: int;
begin
  Result := false;
  if p = 81 then Result := true
  else if g[p] <> 0 then Result := Next(p)
  else begin
    v := 1;
    while (v <= 9) and not Result do begin
      nodes := nodes + 1;
      if Fits(p, v) then begin
        g[p] := v;
        if Next(p) then Result := true else g[p] := 0
      end;
      v := v + 1
    end
  end
end;

begin
  puzzle := '530070000600195000098000060800060003400803001700020006060000280000419005000080079';
  nodes := 0; sum := 0;
  for rep := 1 to 4 do begin
    for i := 0 to 80 do g[i] := puzzle[i] - 48;
    if Solve(0) then
      for i := 0 to 80 do sum := sum + g[i] * (i mod 7 + 1)
  end;
  writeln(nodes * 1000 + sum)
end.
