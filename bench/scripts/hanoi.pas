program hanoi;
{ The towers of Hanoi with 17 disks, moved by a recursive procedure that
  keeps the pegs as stacks and checks every move. }
var
  peg: array[0..59] of int;  { three stacks of 20 }
  height: array[0..2] of int;
  moves, check: lint;
  bad, k: int;

procedure Solve(n, src, dst, via: int); forward;

procedure MoveTower(n, src, dst, via: int);
var disk: int;
begin
  if n > 0 then begin
    Solve(n - 1, src, via, dst);
    height[src] := height[src] - 1;
    disk := peg[src * 20 + height[src]];
    if height[dst] > 0 then
      if peg[dst * 20 + height[dst] - 1] < disk then bad := bad + 1;
    peg[dst * 20 + height[dst]] := disk;
    height[dst] := height[dst] + 1;
    moves := moves + 1;
    check := (check * 3 + disk * 7 + src * 3 + dst) mod 1000003;
    Solve(n - 1, via, dst, src)
  end
end;

procedure Solve(n, src, dst, via: int);
begin
  MoveTower(n, src, dst, via)
end;

begin
  for k := 0 to 16 do peg[k] := 17 - k;
  height[0] := 17; height[1] := 0; height[2] := 0;
  moves := 0; check := 0; bad := 0;
  Solve(17, 0, 2, 1);
  writeln((moves * 1000003 + check) * 10 + bad + height[2] - 17)
end.
